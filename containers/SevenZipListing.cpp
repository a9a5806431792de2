/*
 * Turns 7-Zip's text output into member records and failure reasons, and judges which names are
 * plain relative paths. Both parsers split the output into lines and drop a trailing carriage
 * return. The listing parser fills one pending member from key lines and stores it when an empty
 * line, the next path or the end of the text closes it. The three functions share no state.
 */
#include "containers/SevenZipListing.h"

#include <QSet>
#include <QStringView>

namespace torvane {

bool IsPlainMemberPath(const QString &name)
{
    if (name.isEmpty())
        return false;
    // Splitting keeps empty parts, so "/a", "a//b" and "a/" are all refused along with "a/../b".
    for (const QStringView part : QStringView(name).split(u'/')) {
        if (part.isEmpty() || part == u"." || part == u".." || part.endsWith(u'.') || part.endsWith(u' '))
            return false;
        for (const QChar c : part) {
            if (c.unicode() < 0x20 || c.unicode() == 0x7F || QStringView(u"\\:*?\"<>|").contains(c))
                return false;
        }
    }
    return true;
}

QList<ContainerMember> ParseSevenZipListing(const QByteArray &listing, int maxMembers, bool *cut, bool *solid)
{
    QList<ContainerMember> members;
    QSet<QByteArray> blocks;   // 7z says solid by members sharing a block
    ContainerMember current;
    bool open = false;
    // Closes the pending member. Without an open one it only resets the fields, so repeated empty
    // lines add nothing and keys seen before a path are dropped.
    auto finish = [&] {
        if (open) {
            // Members past the limit are still parsed, so they can still set `solid`. `cut` is
            // only ever set to true here; the caller must initialise it.
            if (members.size() >= maxMembers) {
                if (cut)
                    *cut = true;
            } else {
                // The index is the member's position in the listing, counted from 0.
                current.index = static_cast<int>(members.size());
                members.push_back(current);
            }
        }
        current = ContainerMember{};
        open = false;
    };
    for (const QByteArray &rawLine : listing.split('\n')) {
        const QByteArray line = rawLine.endsWith('\r') ? rawLine.chopped(1) : rawLine;
        if (line.isEmpty()) {
            finish();
            continue;
        }
        const qsizetype equals = line.indexOf(" = ");
        const QByteArray key = equals >= 0 ? line.left(equals) : line;
        const QByteArray value = equals >= 0 ? line.mid(equals + 3) : QByteArray();
        if (key == "Path") {
            // A new path also closes the previous member, so a missing empty line doesn't merge
            // two of them.
            finish();
            open = true;
            current.name = QString::fromUtf8(value);
        } else if (key == "Size") {
            bool ok = false;
            const qlonglong size = value.toLongLong(&ok);
            // An empty, malformed or negative size becomes -1, which keeps it distinct from a real
            // size of 0.
            current.size = ok && size >= 0 ? size : -1;
        } else if (key == "Folder") {
            current.isDirectory = value == "+";
        } else if (key == "Attributes") {
            if (value.startsWith('D'))
                current.isDirectory = true;
            // 7-Zip writes a Unix file type after the Windows letters.
            if (value.contains(" l") || value.contains("-> "))
                current.isLink = true;
        } else if (key == "Solid" || key == "Block") {
            // The block is looked up before it is inserted below, so the first member with block 0
            // isn't shared and the second is. Empty block values never count.
            const bool shared = key == "Solid" ? value == "+" : !value.isEmpty() && blocks.contains(value);
            if (solid && shared)
                *solid = true;
            if (key == "Block")
                blocks.insert(value);
        } else if (key == "Encrypted") {
            current.isEncrypted = value == "+";
        } else if (key == "Symbolic Link" || key == "Hard Link") {
            // An empty link field must not clear a link already recognised from the attributes.
            current.isLink = current.isLink || !value.isEmpty();
        }
    }
    // The text may end without an empty line after the last member.
    finish();
    return members;
}

QHash<QString, QString> SevenZipFailedMembers(const QByteArray &errorOutput)
{
    QHash<QString, QString> failed;
    for (const QByteArray &rawLine : errorOutput.split('\n')) {
        const QByteArray line = rawLine.endsWith('\r') ? rawLine.chopped(1) : rawLine;
        if (!line.startsWith("ERROR: "))
            continue;
        // The words come first and hold no " : "; a name may.
        const qsizetype colon = line.indexOf(" : ", 7);
        // The search starts at 7, just past "ERROR: ", and takes the first separator: "ERROR: Data
        // Error : a : b" gives the name "a : b" and the reason "Data Error".
        if (colon < 0)
            continue;
        // A name reported twice keeps its last reason.
        failed.insert(QString::fromUtf8(line.mid(colon + 3)), QString::fromUtf8(line.mid(7, colon - 7)));
    }
    return failed;
}

} // namespace torvane
