/*
 * Turns a movie's digests, needed files and duplicate mark into keys of a JSON object the caller
 * has begun, and its file counts into a short phrase for plain text. The notes are only read here,
 * so needs and duplicates must be settled before either form is asked for. The digests come from
 * the movie's record instead, and their keys are left out when its identity is not known.
 */
#include "cli/MovieNotesListing.h"

#include <QJsonArray>

namespace torvane::cli {

namespace {

QJsonArray NeedsJson(const MovieNeeds &needs)
{
    QJsonArray files;
    for (const NeededFile &file : needs.files) {
        QJsonObject entry{{QStringLiteral("ref"), file.ref}};
        // A remote reference gets no "found" key at all, so a reader can tell it from a file that
        // was not found, which has "found" false.
        if (file.remote) {
            entry.insert(QStringLiteral("remote"), true);
        } else {
            entry.insert(QStringLiteral("found"), file.found);
            if (file.found && file.inside.isEmpty())
                entry.insert(QStringLiteral("path"), file.path);
            else if (file.found)
                entry.insert(QStringLiteral("inside"), QJsonArray::fromStringList(file.inside));
        }
        files.append(entry);
    }
    return files;
}

} // namespace

void AddMovieNotes(QJsonObject &entry, const embed_headinf &movie, const MovieNotes &notes, bool unique)
{
    const MovieIdentity &identity = movie.identity;
    if (identity.known()) {
        entry.insert(QStringLiteral("sha256"), QString::fromLatin1(identity.sha256));
        entry.insert(QStringLiteral("sha1"), QString::fromLatin1(identity.sha1));
        entry.insert(QStringLiteral("md5"), QString::fromLatin1(identity.md5));
        entry.insert(QStringLiteral("crc32"), QString::fromLatin1(identity.crc32));
        entry.insert(QStringLiteral("body_sha256"), QString::fromLatin1(identity.body_sha256));
    }
    entry.insert(QStringLiteral("needs"), NeedsJson(notes.needs));
    // Without `unique` the key is left out, so that a null can only mean a first copy, not that
    // duplicates went unmarked.
    if (!unique)
        return;
    if (notes.duplicateOf)
        entry.insert(QStringLiteral("duplicate_of"), QJsonObject{{QStringLiteral("source"), notes.duplicateOf->source},
                                                                 {QStringLiteral("index"), qint64(notes.duplicateOf->index)}});
    else
        entry.insert(QStringLiteral("duplicate_of"), QJsonValue());
}

QString NeedsCountText(const MovieNeeds &needs)
{
    const int local = needs.local();
    if (local == 0)
        return {};
    QString text = QStringLiteral("needs %1 %2").arg(local).arg(local == 1 ? QStringLiteral("file") : QStringLiteral("files"));
    // A zero count leaves the tail off: 3 local and 0 missing give "needs 3 files", 1 and 1 give
    // "needs 1 file, 1 missing".
    if (const int missing = needs.missing())
        text += QStringLiteral(", %1 missing").arg(missing);
    return text;
}

} // namespace torvane::cli
