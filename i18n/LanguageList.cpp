/*
 * Turns the child nodes of the Languages.xml root into LangInfo entries on the manager, in
 * document order. LoadLanguageList finds and parses the file, then AppendLanguageList walks it;
 * the order matters because later searches through the list take the first match. Data file paths
 * are built here, but those files are not opened.
 */
#include "i18n/LanguageList.h"

#include "i18n/LangManager.h"
#include "i18n/ModuleDirectory.h"
#include "i18n/XmlWrappers.h"

#include <QFileInfo>

namespace torvane {

QString LanguagesFolder()
{
    return GetModuleDirectory() + QStringLiteral("Languages/");
}

QString DataFilePath(const QString &ltransdatas)
{
    QString relative = ltransdatas;
    relative.replace(u'\\', u'/');
    return LanguagesFolder() + relative;
}

namespace {

LangInfo ReadLangInfo(const CXmlNodeWrapper &node)
{
    LangInfo info;
    // Attribute names are compared exactly, including case, and others are ignored. A missing one
    // leaves its field empty, so without "ltransdatas" data_path is empty rather than the bare
    // folder.
    for (int j = 0; j < node.NumAttributes(); ++j) {
        const QString name = node.GetAttribName(j);
        if (name == u"elname")
            info.name = node.GetAttribVal(j);
        else if (name == u"ltype")
            info.type = node.GetAttribVal(j);
        else if (name == u"langrange")
            info.range = node.GetAttribVal(j).trimmed();
        else if (name == u"ltransdatas")
            info.data_path = DataFilePath(node.GetAttribVal(j));
    }
    return info;
}

} // namespace

bool LoadLanguageList(CLangManager &manager)
{
    const QString path = LanguagesFolder() + QStringLiteral("Languages.xml");
    if (!QFileInfo::exists(path))
        return false;
    CXmlDocumentWrapper document;
    // A document that failed to load has no root and so adds nothing.
    document.Load(path);
    return AppendLanguageList(manager, document);
}

bool AppendLanguageList(CLangManager &manager, const CXmlDocumentWrapper &document)
{
    const CXmlNodeWrapper root = document.GetRootElement();
    for (int i = 0; i < root.NumNodes(); ++i) {
        const CXmlNodeWrapper node = root.GetNode(i);
        if (!node.IsValid())
            continue;
        // Every node counts, also one without any of the four attributes.
        manager.m_languages.append(ReadLangInfo(node));
    }
    // Entries already in the list before the call count as well.
    return !manager.m_languages.isEmpty();
}

} // namespace torvane
