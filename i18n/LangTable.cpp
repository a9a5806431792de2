#include "i18n/LangTable.h"

#include "common/ByteView.h"
#include "common/UserDialogs.h"
#include "i18n/KeyRules.h"

#include <QFile>

namespace torvane {

QString DecodeDataFile(const QByteArray &bytes)
{
    const ByteView view(bytes);
    // A final odd byte makes no character: every unit read lies inside.
    QString text(bytes.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        text[i] = QChar(char16_t(view.u16(2 * i).value_or(0)));
    return text;
}

CLangTable::CLangTable() : m_pHead(new LangEntry) {}

CLangTable::CLangTable(const QString &path) : CLangTable()
{
    m_bLoaded = LoadTranslationFile(path);
}

CLangTable::~CLangTable()
{
    // Front to back without recursion, so a long file cannot exhaust the stack.
    LangEntry *entry = m_pHead->next;
    while (entry) {
        LangEntry *following = entry->next;
        delete entry;
        entry = following;
    }
    delete m_pHead;
}

void CLangTable::AddLine(const QString &line)
{
    static const QString separator = QStringLiteral("\"=\"");
    const qsizetype at = line.indexOf(separator);
    if (at < 0)
        return;
    // Whatever stands before the key is taken for its opening quote.
    QString rawKey = line.left(at).mid(1);
    const QString rest = line.mid(at + separator.size());
    const qsizetype closingQuote = rest.lastIndexOf(u'"');
    const QString rawValue = closingQuote < 0 ? rest : rest.left(closingQuote);

    const QString value = UnescapeText(rawValue);
    if (value.isEmpty())
        return;
    rawKey.remove(u'&');
    rawKey.remove(u' ');
    QString key = UnescapeText(rawKey);
    key.remove(u'\n');
    key.remove(u'\r');
    key.remove(u'\t');

    // Newest first, so the lower of two equal keys is found.
    auto *entry = new LangEntry{key, value, m_pHead->next};
    m_pHead->next = entry;
}

void CLangTable::AddLines(const QString &text)
{
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0)
            end = text.size();
        AddLine(text.mid(start, end - start));
        start = end + 1;
    }
}

int CLangTable::LoadTranslationFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Dialogs().reportFileError(path, file.errorString());
        return 0;
    }
    const QByteArray bytes = file.readAll();
    const bool readToEnd = file.error() == QFileDevice::NoError;
    // A file saved in another encoding yields text that holds no pair.
    AddLines(DecodeDataFile(bytes));
    if (!readToEnd) {
        Dialogs().reportFileError(path, file.errorString());
        return 0;
    }
    return 1;
}

QString CLangTable::FindEntry(const QString &key) const
{
    for (const LangEntry *entry = m_pHead; entry; entry = entry->next) {
        if (EqualsIgnoringAsciiCase(entry->key, key))
            return entry->value;
    }
    return {};
}

} // namespace torvane
