#pragma once
// Reading Languages.xml, the list of interface languages.

#include <QString>

namespace torvane {

class CLangManager;
class CXmlDocumentWrapper;

// GetModuleDirectory() + "Languages/".
QString LanguagesFolder();

// Appends one LangInfo to manager.m_languages for every child node of the
// root of Languages/Languages.xml; true when the list then holds an entry.
// A missing or broken file gives false and no message.
bool LoadLanguageList(CLangManager &manager);

// The same walk over a document already loaded (empty when it failed).
bool AppendLanguageList(CLangManager &manager, const CXmlDocumentWrapper &document);

// The full path of a data file named by "ltransdatas". Files made on
// Windows write the value with backslashes; they are read as separators.
QString DataFilePath(const QString &ltransdatas);

} // namespace torvane
