#pragma once
// What 7-Zip's technical listing says about a container's members, and
// which member names 7-Zip writes exactly where they say.

#include "containers/Container.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

namespace torvane {

// True for names that are a plain relative path: no empty, "." or ".."
// part, nothing a Windows or archive tool would rewrite. 7-Zip writes such
// a member exactly where its name says.
bool IsPlainMemberPath(const QString &name);

// The members of a `7zz l -slt -ba` listing, in order. Blocks of
// "Key = Value" lines separated by empty lines.
// `solid` is set when a member says it lies in a solid block, or shares
// its block with another.
QList<ContainerMember> ParseSevenZipListing(const QByteArray &listing, int maxMembers, bool *cut = nullptr,
                                            bool *solid = nullptr);

// The members a run of `7zz x` says it failed on, from its error output's
// "ERROR: <what> : <member>" lines: each name with 7-Zip's words for why.
QHash<QString, QString> SevenZipFailedMembers(const QByteArray &errorOutput);

} // namespace torvane
