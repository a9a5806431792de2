/*
 * Joins program-like bytes, movies and filler in one buffer, and adds the trailer only to the copy
 * that bytes() returns, so a writer can be read and then extended. movie and filler append in call
 * order, while prefix goes to the front whenever it is called. The offsets noted by movie are kept
 * in step with that. ProjectorOf runs the usual sequence in one call.
 */
#include "ProjectorWriter.h"

#include "support/ByteWriting.h"

#include <array>

namespace torvane::test {

ProjectorWriter &ProjectorWriter::prefix(const QByteArray &bytes)
{
    m_bytes.prepend(bytes);
    // Movies already added move back by the prefix's length; without this movieOffset would point
    // before them.
    for (qsizetype &offset : m_movieOffsets)
        offset += bytes.size();
    return *this;
}

ProjectorWriter &ProjectorWriter::movie(const QByteArray &swf)
{
    m_movieOffsets.append(m_bytes.size());
    m_bytes.append(swf);
    // Filler added later does not change this length, and with no movie the trailer names 0.
    m_lastMovieLength = static_cast<uint32_t>(swf.size());
    return *this;
}

ProjectorWriter &ProjectorWriter::filler(const QByteArray &bytes)
{
    m_bytes.append(bytes);
    return *this;
}

ProjectorWriter &ProjectorWriter::withoutTrailer()
{
    m_trailer = false;
    return *this;
}

QByteArray ProjectorWriter::bytes() const
{
    return m_trailer ? m_bytes + ProjectorTrailer(m_lastMovieLength) : m_bytes;
}

QByteArray ProjectorOf(const QList<QByteArray> &movies, qsizetype prefixSize, uint32_t seed)
{
    ProjectorWriter writer;
    writer.prefix(FakeProgramBytes(prefixSize, seed));
    for (const QByteArray &movie : movies)
        writer.movie(movie);
    return writer.bytes();
}

QByteArray ProjectorTrailer(uint32_t movieLength)
{
    return QByteArray("\x56\x34\x12\xFA", 4) + Le32(movieLength);
}

QByteArray FakeProgramBytes(qsizetype size, uint32_t seed)
{
    static const char dosStub[] = "MZ\x90\0\x03\0\0\0\x04\0\0\0\xFF\xFF\0\0"
                                  "This program cannot be run in DOS mode.\r\r\n$";
    static const std::array<const char *, 6> strings = {
        "Shockwave Flash", "Macromedia Flash Player", "kernel32.dll",
        "GetProcAddress", "Software\\Macromedia\\FlashPlayer", "Flash Player Projector"};
    // Common x86 opcode and operand bytes, so the body reads like code.
    static const std::array<uint8_t, 16> code = {0x48, 0x8B, 0x89, 0xE8, 0x00, 0xFF, 0x45, 0x24,
                                                 0x83, 0xC4, 0x0F, 0x85, 0x74, 0x5D, 0xC3, 0x90};
    // The length is given because the stub has NULs inside; only the literal's closing one is
    // dropped.
    QByteArray out(dosStub, sizeof dosStub - 1);
    // A xorshift generator that starts at 0 yields nothing but 0, so seed 0 gives the same bytes
    // as seed 1.
    uint32_t state = seed ? seed : 1;
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
    while (out.size() < size) {
        const uint32_t r = next();
        // The low three bits choose the kind of piece: one in eight is a string, one in eight a
        // run of 0 to 63 zeros, the rest 16 code bytes. Higher bits choose the content.
        switch (r % 8) {
        case 0:
            out.append(strings[(r >> 8) % strings.size()]);
            out.append('\0');
            break;
        case 1:
            out.append(QByteArray(static_cast<qsizetype>((r >> 8) % 64), '\0'));
            break;
        default:
            for (int i = 0; i < 16; ++i)
                out.append(static_cast<char>(code[(next() >> 4) % code.size()]));
        }
    }
    // The last piece may run over, and a size below the stub's cuts the stub itself.
    out.truncate(size);
    // Break any signature that the mix happened to spell.
    for (qsizetype i = 0; i + 2 < out.size(); ++i) {
        const char a = static_cast<char>(out[i] | 0x20);
        // Setting bit 0x20 folds the case of letters, so "FWS" and "cWs" both match. A zero in the
        // middle breaks them and keeps the size.
        if ((a == 'f' || a == 'c') && (out[i + 1] | 0x20) == 'w' && (out[i + 2] | 0x20) == 's')
            out[i + 1] = '\0';
    }
    return out;
}

} // namespace torvane::test
