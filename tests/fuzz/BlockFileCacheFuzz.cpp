// Arbitrary bytes as a Chromium block-file cache folder: the bytes are cut
// into files (a name's length in one byte, the name, the file's length in
// four bytes, its bytes; as the seeds' writer packs them), then the index
// check, the table walk and every member's body read and decoded under a
// cap the decoders must keep.

#include "containers/BlockFileCacheContainer.h"
#include "containers/ContainerFinder.h"

#include <QByteArray>
#include <QMap>

#include <cstddef>
#include <cstdint>

using namespace torvane;

namespace {

constexpr int64_t kCap = int64_t{1} << 20;
constexpr int kMaxFiles = 300;

class Counting final : public MemberByteSink {
public:
    bool take(ByteView piece) override
    {
        taken += piece.size();
        for (int64_t i = 0; i < piece.size(); ++i)
            sum += piece.data()[i];
        return true;
    }
    int64_t taken = 0;
    unsigned sum = 0;
};

QMap<QString, QByteArray> Unpacked(const ByteView &bytes)
{
    QMap<QString, QByteArray> files;
    int64_t at = 0;
    while (files.size() < kMaxFiles) {
        const auto nameLength = bytes.u8(at);
        const ByteView name = nameLength ? bytes.range(at + 1, *nameLength) : ByteView();
        const auto length = nameLength ? bytes.u32(at + 1 + *nameLength) : std::nullopt;
        if (!length || name.size() != *nameLength)
            break;
        at += 1 + *nameLength + 4;
        const ByteView content = bytes.range(at, std::min<int64_t>(*length, bytes.size() - at));
        files.insert(QString::fromLatin1(name.slice(0, name.size())), content.slice(0, content.size()).toByteArray());
        at += content.size();
    }
    return files;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const QMap<QString, QByteArray> files = Unpacked(ByteView(QByteArrayView(bytes)));
    const QByteArray index = files.value(QStringLiteral("index"));
    FindContainers(ByteView(QByteArrayView(index)));
    CacheFilesInMemory inMemory(files);
    if (const auto listing = ReadBlockFileCache(inMemory)) {
        for (const BlockFileCacheEntry &entry : listing->entries) {
            const auto file = files.constFind(entry.body.file);
            if (file == files.cend() || entry.body.offset < 0 || entry.body.length <= 0
                || entry.body.offset + entry.body.length > file->size())
                __builtin_trap();  // a body is placed only inside its file
        }
    }
    BlockFileCacheContainer container(std::make_unique<CacheFilesInMemory>(files));
    if (!container.open())
        return 0;
    for (const ContainerMember &member : container.members()) {
        Counting sink;
        if (container.stream(member, kCap, sink) && sink.taken > kCap)
            __builtin_trap();  // never more than the cap
    }
    return 0;
}
