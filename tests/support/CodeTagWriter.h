#pragma once
// Builds the bodies of the SWF tags that carry code and imports: AVM1
// action records, DoAction and DoInitAction, buttons and placed clips with
// actions, sprites, ABC files with a string pool, DoABC and ImportAssets.
// Use them with SwfWriter::tag().

#include <QByteArray>
#include <QList>

#include <cstdint>

namespace torvane::test {

enum CodeTagCode : uint16_t {
    kTagDefineButton = 7, kTagDoAction = 12, kTagDefineButton2 = 34, kTagDefineSprite = 39,
    kTagImportAssets = 57, kTagDoInitAction = 59, kTagPlaceObject3 = 70, kTagImportAssets2 = 71,
    kTagDoAbcPlain = 72, kTagDoAbc = 82,
};
inline constexpr uint16_t kTagPlaceObject2Code = 26;

// Action records.
QByteArray ActionConstantPool(const QList<QByteArray> &strings);
QByteArray ActionPushStrings(const QList<QByteArray> &strings);
// A push of values of every other type around one string.
QByteArray ActionPushMixed(const QByteArray &string);
QByteArray ActionGetUrl(const QByteArray &url, const QByteArray &target);
// ActionGetURL2 with its method byte; its URL and target are pushed.
QByteArray ActionGetUrl2();
// DefineFunction2-free code: a one-byte action (ActionPlay).
QByteArray ActionPlay();

// `actions` followed by ActionEnd.
QByteArray ActionBlock(const QList<QByteArray> &actions);
QByteArray DoInitActionBody(uint16_t spriteId, const QByteArray &block);

// DefineButton with one button record (a matrix with scale and rotation),
// then `block`; DefineButton2 with one condition holding `block`.
QByteArray DefineButtonBody(uint16_t id, const QByteArray &block);
QByteArray DefineButton2Body(uint16_t id, const QByteArray &block);

// PlaceObject2 of a character with a matrix, a colour transform, a name
// and one clip event (KeyPress from version 6 on, so a key code follows)
// running `block`.
QByteArray PlaceObject2WithClipActions(const QByteArray &block, int version);
// PlaceObject3 with a class name, a filter list (blur and a gradient glow)
// and a blend mode before its clip event.
QByteArray PlaceObject3WithClipActions(const QByteArray &block);

// DefineSprite holding `tags` (whole tags with their headers) and End.
QByteArray DefineSpriteBody(uint16_t id, const QByteArray &tags);
// A tag with its header, for inside a sprite.
QByteArray WholeTag(uint16_t code, const QByteArray &body);

// An ABC file whose constant pool holds some integers, a double and
// `strings`, then no methods, classes or scripts.
QByteArray AbcWithStrings(const QList<QByteArray> &strings);
QByteArray DoAbcBody(const QByteArray &name, const QByteArray &abc);

// ImportAssets(2) from `url`, importing one symbol.
QByteArray ImportAssetsBody(const QByteArray &url, bool second);

} // namespace torvane::test
