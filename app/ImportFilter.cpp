#include "app/ImportFilter.h"

#include "i18n/LangManager.h"

#include <QStringList>

namespace torvane {

namespace {

// Any file may hold a movie in its own bytes; these are the kinds in which
// movies are met, and those whose containers are opened.
const char *const kSourcePatterns[] = {
    // executables and projectors
    "*.exe", "*.dll", "*.scr", "*.ocx", "*.bin", "*.x86", "*.x86_64",
    // disc and disk images
    "*.iso", "*.img", "*.nrg", "*.mdf", "*.dmg", "*.hfs", "*.toast",
    // archives
    "*.zip", "*.7z", "*.rar", "*.cab", "*.tar", "*.gz", "*.tgz", "*.bz2", "*.tbz2", "*.xz", "*.txz",
    "*.lzh", "*.lha", "*.xar", "*.jar", "*.air",
    // installers
    "*.msi", "*.msp", "*.pkg", "*.mpkg",
    // documents that carry movies
    "*.doc", "*.xls", "*.ppt", "*.pps", "*.docx", "*.xlsx", "*.pptx", "*.ppsx", "*.odt", "*.ods",
    "*.odp", "*.pdf", "*.chm",
    // movies, which may hold movies
    "*.swf", "*.spl",
};

} // namespace

QString ImportFilter()
{
    QStringList patterns;
    for (const char *pattern : kSourcePatterns)
        patterns.append(QLatin1String(pattern));
    const QString all = patterns.join(u';');
    return TranslateString(QStringLiteral("Programs, Disc Images, Archives, Installers, Documents")) + u'|'
        + all + QStringLiteral("|Swf Exe Files (*.exe)|*.exe|All Files (*.*)|*.*||");
}

} // namespace torvane
