// Arbitrary bytes as a translation data file: decoded, split into pairs,
// and each pair looked up by its own key.

#include "i18n/KeyRules.h"
#include "i18n/LangTable.h"

#include <cstddef>
#include <cstdint>

using namespace torvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    CLangTable table;
    const QString text = DecodeDataFile(bytes);
    if (text.size() != qsizetype(size / 2))
        __builtin_trap();  // two bytes per character, a final odd byte dropped
    table.AddLines(text);
    for (const LangEntry *entry = table.m_pHead->next; entry; entry = entry->next) {
        if (!entry->key.isEmpty() && table.FindEntry(entry->key).isEmpty() && !entry->value.isEmpty())
            __builtin_trap();  // a pair is found by its own key
    }
    table.FindEntry(NormalizeKey(UnescapeText(text.left(64))));
    return 0;
}
