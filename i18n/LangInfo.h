#pragma once
// One interface language as Languages.xml lists it.

#include <QString>

namespace torvane {

struct LangInfo {
    QString name;      // "elname"; matched without regard to the case of A-Z
    QString type;      // "ltype"; kept only
    QString fixed;     // "Lang.Fixed" of the current language; kept only
    QString range;     // "langrange", trimmed: Windows language codes, e.g. 0407|0807
    QString data_path; // full path of the translation data file
};

} // namespace torvane
