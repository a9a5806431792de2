#pragma once
// The references a text file makes, read in pieces: each line is read
// whole, as ReferencesInText reads the whole text (no quoted name or word
// runs past a line's end), so the pieces give what the whole would. Memory
// stays at one line, of kMaxTextLine bytes at most: a longer line is read
// in parts of that size.

#include "common/ByteView.h"

#include <QByteArray>
#include <QSet>
#include <QStringList>

#include <cstdint>

namespace torvane {

inline constexpr int64_t kMaxTextLine = int64_t{1} << 20;

class TextReferences {
public:
    // The next piece of the text.
    void feed(ByteView piece);
    // The references of the whole text, each once, in order.
    QStringList finish();

private:
    void readLines(QByteArrayView lines);

    QByteArray m_line;  // the start of a line the pieces so far did not end
    QStringList m_references;
    QSet<QString> m_seen;
};

} // namespace torvane
