// Feeds arbitrary bytes to both language-file readers: as a translation data
// file (then looks its keys up), and as Languages.xml (then walks it the way
// the language list is read).
#include "i18n/KeyRules.h"
#include "i18n/LangTable.h"
#include "i18n/XmlWrappers.h"

#include <cstddef>
#include <cstdint>

using namespace torvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    CLangTable table;
    const QString text = DecodeDataFile(bytes);
    table.AddLines(text);
    for (const LangEntry *entry = table.m_pHead->next; entry; entry = entry->next) {
        if (!entry->key.isEmpty() && table.FindEntry(entry->key).isEmpty())
            __builtin_trap(); // a pair is found by its own key (an empty key never is)
    }
    table.FindEntry(NormalizeKey(text.left(64)));

    CXmlDocumentWrapper document;
    document.LoadXml(bytes);
    const CXmlNodeWrapper root = document.GetRootElement();
    for (int i = 0; i < root.NumNodes(); ++i) {
        const CXmlNodeWrapper node = root.GetNode(i);
        for (int j = 0; j < node.NumAttributes(); ++j) {
            node.GetAttribName(j);
            node.GetAttribVal(j);
        }
    }
    return 0;
}
