#pragma once
// Where extract --by-url puts a movie served from an address: under the
// host, then the address's folders, then its file name, the layout web-game
// preservation projects keep their files in. Addresses come from the movies'
// sources, so every level is checked to stay inside the destination.

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace torvane {

// The longest name one level may have, in UTF-8 bytes, and the most levels
// and bytes a whole placement may have.
inline constexpr int kMaxUrlLevelBytes = 255;
inline constexpr int kMaxUrlLevels = 32;
inline constexpr int kMaxUrlPlacementBytes = 1024;

// The levels under the destination for a movie served from `url`: the
// host (without user, password or port, in lower case), the path's folders,
// and its file name, each decoded and a single plain name. A path ending in
// "/" has no file name: `fallbackName` is used. Nothing when the address
// cannot be laid out safely: not absolute, no host, a ".." level, a level
// holding "/", a control character or too many bytes, too many levels.
std::optional<QStringList> UrlPlacement(const QString &url, const QString &fallbackName);

// Placements of one destination: a placement taken before gets a number
// after its file name's stem, as repeated folders do ("movie (2).swf").
class UrlPlacements {
public:
    QStringList place(QStringList levels);

private:
    QSet<QString> m_taken;
};

} // namespace torvane
