// Arbitrary bytes as Languages.xml: loaded the way the language list is,
// then walked into language entries.

#include "i18n/LangManager.h"
#include "i18n/LanguageList.h"
#include "i18n/XmlWrappers.h"

#include <cstddef>
#include <cstdint>

using namespace torvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    CXmlDocumentWrapper document;
    document.LoadXml(bytes);
    CLangManager manager;
    AppendLanguageList(manager, document);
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
