#pragma once
// Builds projector-like files: any prefix, one or more movies (with any
// bytes between them), and the 8-byte projector trailer.

#include <QByteArray>
#include <QList>

#include <cstdint>

namespace torvane::test {

class ProjectorWriter {
public:
    // Bytes before the first movie (the player program of a real projector).
    ProjectorWriter &prefix(const QByteArray &bytes);
    // Appends a movie; the trailer names the length of the last one.
    ProjectorWriter &movie(const QByteArray &swf);
    // Appends bytes that are no movie.
    ProjectorWriter &filler(const QByteArray &bytes);
    // Leaves out the trailer.
    ProjectorWriter &withoutTrailer();

    QByteArray bytes() const;
    // Offset of the n-th movie in bytes().
    qsizetype movieOffset(qsizetype n) const { return m_movieOffsets.value(n, -1); }

private:
    QByteArray m_bytes;
    QList<qsizetype> m_movieOffsets;
    uint32_t m_lastMovieLength = 0;
    bool m_trailer = true;
};

// A projector: `prefixSize` program-like bytes, the movies one after the
// other, the trailer naming the last.
QByteArray ProjectorOf(const QList<QByteArray> &movies, qsizetype prefixSize = 3000, uint32_t seed = 1);

// The projector trailer: 56 34 12 FA, then the movie length, little-endian.
QByteArray ProjectorTrailer(uint32_t movieLength);

// `size` bytes that look like a Windows program (an MZ/PE start, code-like
// bytes, strings, zero padding) and hold no movie signature in any case.
QByteArray FakeProgramBytes(qsizetype size, uint32_t seed = 1);

} // namespace torvane::test
