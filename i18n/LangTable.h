#pragma once
// The translations of one language, read from its data file.
//
// The file is UTF-16 little-endian, read two bytes per character without any
// conversion. Each line holding "=" between quotes pairs an English text with
// its translation:  "English"="Deutsch"

#include <QString>

namespace torvane {

// The text of a data file: two bytes per character, little-endian, without
// any conversion. A byte-order mark stays the first character; a final odd
// byte makes no character.
QString DecodeDataFile(const QByteArray &bytes);

struct LangEntry {
    QString key;   // normalised English text
    QString value; // the translation
    LangEntry *next = nullptr;
};

class CLangTable {
public:
    // An empty table: the sentinel only, not loaded.
    CLangTable();
    // A table filled from the data file at `path`.
    explicit CLangTable(const QString &path);
    ~CLangTable();
    CLangTable(const CLangTable &) = delete;
    CLangTable &operator=(const CLangTable &) = delete;

    // Adds the pairs of the file at `path` in front of those already held.
    // 1 when the file was read to its end; 0 after a file error, which has
    // been reported once through Dialogs() (the pairs read before it stay).
    int LoadTranslationFile(const QString &path);

    // Adds the pairs of the decoded lines in `text` (split at line feeds).
    void AddLines(const QString &text);

    // The value of the newest entry whose key matches `key` (A-Z in either
    // case), or an empty text. An empty key always gives an empty text.
    QString FindEntry(const QString &key) const;

    LangEntry *m_pHead;  // sentinel: empty key and value; pairs follow it
    int m_bLoaded = 0;   // 1 when the data file was read to its end

private:
    void AddLine(const QString &line);
};

} // namespace torvane
