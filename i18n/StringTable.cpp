/*
 * Serves texts by number from a constant array, searched from front to back.
 */
#include "i18n/StringTable.h"

namespace torvane {

namespace {

struct StringResource {
    int id;
    const char16_t *text;
};

// Each line of the .def file expands to one entry; the adjacent u"" makes its text a UTF-16
// literal, whose terminating null fromUtf16 relies on.
constexpr StringResource kStrings[] = {
#define TORVANE_STRING(constant, number, text) {number, u"" text},
#include "res/StringTable.def"
#undef TORVANE_STRING
};

} // namespace

bool LoadStringResource(int id, QString &out)
{
    for (const StringResource &entry : kStrings) {
        if (entry.id == id) {
            out = QString::fromUtf16(entry.text);
            return true;
        }
    }
    return false;
}

QList<int> StringResourceIds()
{
    QList<int> ids;
    for (const StringResource &entry : kStrings)
        ids.append(entry.id);
    return ids;
}

} // namespace torvane
