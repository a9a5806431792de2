#pragma once
// The container members a source's walk handed over, by the chain of names
// that leads to each: where the files a movie loads are looked for. Keeps
// the references of the text files among them, and where the members it is
// asked to keep lie (a bundle's second walk).

#include "common/ScanBytes.h"
#include "discovery/VisitedMember.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace torvane {

// A kept member's bytes: `range` of the file at `path`, there as long as
// this (or a copy of it) lives: the source itself, or a copy of the member
// in the run's temporary folder, removed with the last KeptMember naming it.
struct KeptMember {
    QString path;
    ByteRange range;
    std::shared_ptr<const void> holds;
};

class MemberCatalogue {
public:
    // Notes the member `inside` names (outermost first), whose bytes lie
    // at `bytes` during the call.
    void add(const QStringList &inside, const VisitedMember &bytes);

    // The member at `path` (relative, "/"-separated, no ".." left) in the
    // container that `container` leads to (the chain without its last
    // name): the name as written first, then in any case.
    std::optional<QStringList> find(const QStringList &container, const QString &path) const;

    // True when add() reads the bytes of the member `inside` names: a
    // text file's, or one it keeps.
    bool wantsBytesOf(const QStringList &inside) const;

    // The references a text member makes (see IsTextFileName).
    QStringList textReferences(const QStringList &inside) const;

    // From now on these members are kept as they are noted.
    void keepBytesOf(const QList<QStringList> &chains);
    std::optional<KeptMember> kept(const QStringList &inside) const;
    // A kept member's bytes read whole into memory, for a caller that
    // serves them from there; nothing when they cannot be read.
    std::optional<QByteArray> keptBytes(const QStringList &inside) const;

private:
    QHash<QString, QStringList> m_exact;   // container key + path -> chain
    QHash<QString, QStringList> m_folded;  // the same, lowercase, first one kept
    QHash<QString, QStringList> m_textReferences;
    QSet<QString> m_keep;
    QHash<QString, KeptMember> m_kept;
};

// A member's name as a path inside its container: "\" read as "/", no
// leading "/" or "./" and no "." or ".." steps.
QString MemberPath(const QString &name);

} // namespace torvane
