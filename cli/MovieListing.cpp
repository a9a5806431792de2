/*
 * Renders a source's movie list as an indented JSON object or as a plain text table, one row per
 * movie. Both take the movie's place in the list as its index and pair it with the note at the
 * same position, so the two lists must be in the same order. The JSON form shows inapplicable
 * values such as an unknown offset as null, while the table prints a dash or leaves the part out.
 * Names pass through JsonName in the one and EscapeName in the other.
 */
#include "cli/MovieListing.h"

#include "cli/MovieNotesListing.h"
#include "cli/NameEscaping.h"
#include "output/MovieProvenance.h"
#include "output/SourceNaming.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

namespace torvane::cli {

namespace {

// Frame size in pixels as the window shows it: twips / 20, truncated.
int FrameWidth(const swf_headinf &info)
{
    // Only the far edge counts, so the width is measured from 0: an x_max of 11000 gives 550, and
    // so does 11010.
    return info.x_max / 20;
}

int FrameHeight(const swf_headinf &info)
{
    return info.y_max / 20;
}


// Keeps the order of the names; an empty list gives an empty array, not null.
QJsonArray JsonNames(const QStringList &names)
{
    QJsonArray array;
    for (const QString &name : names)
        array.append(JsonName(name));
    return array;
}

QJsonValue ProjectorValue(ProjectorKind kind)
{
    return kind == ProjectorKind::None ? QJsonValue() : QJsonValue(ProjectorKindName(kind));
}

// The keys of movies opened from packed bytes and of loaders, null where
// they do not apply. A packed movie's "length" is that of the bytes it was
// found packed in, where "offset" points.
void AddPackingKeys(QJsonObject &entry, const embed_headinf &movie)
{
    // A null name means the movie was not packed; "packing" is then null and "length" keeps the
    // value it had.
    const char *packing = PackingSchemeName(movie.packing);
    entry.insert(QStringLiteral("packing"), packing ? QJsonValue(QLatin1String(packing)) : QJsonValue());
    // Replaces the "length" already in the entry: a movie with an extent of 5000 packed in 3000
    // bytes is listed with 3000. This function must therefore run after the entry has been filled.
    if (packing)
        entry.insert(QStringLiteral("length"), qint64(movie.packed_length));
    // No warnings gives null, not an empty array; "packed_unknown" follows the same rule.
    entry.insert(QStringLiteral("warnings"),
                 movie.warnings.isEmpty() ? QJsonValue() : QJsonValue(QJsonArray::fromStringList(movie.warnings)));
    QJsonArray ids;
    for (const int id : movie.packed_unknown)
        ids.append(id);
    entry.insert(QStringLiteral("packed_unknown"), ids.isEmpty() ? QJsonValue() : QJsonValue(ids));
}

} // namespace

// A source without movies still gives a whole object, with an empty "movies" array.
QByteArray MoviesJson(const QString &source, const QString &route, const MovieList &movies,
                      const QList<MovieNotes> &notes, bool unique)
{
    const QString baseName = SourceBaseName(source);
    QJsonArray list;
    for (qsizetype i = 0; i < movies.size(); ++i) {
        const embed_headinf &movie = movies[i];
        const swf_headinf &info = movie.info;
        // A negative offset means none is known and becomes null, while 0 is a real position. The
        // signature is read as Latin-1, which maps each byte to one character and so cannot fail
        // on odd bytes.
        QJsonObject entry{
            {QStringLiteral("index"), qint64(i)},
            {QStringLiteral("name"), JsonName(MovieEntryName(baseName, int(i)))},
            {QStringLiteral("offset"), movie.source_offset < 0 ? QJsonValue()
                                                                 : QJsonValue(qint64(movie.source_offset))},
            {QStringLiteral("signature"), QString::fromLatin1(movie.signature_bytes)},
            {QStringLiteral("version"), info.version},
            {QStringLiteral("file_length"), info.file_length},
            {QStringLiteral("compressed"), info.compressed()},
            {QStringLiteral("frame_width"), FrameWidth(info)},
            {QStringLiteral("frame_height"), FrameHeight(info)},
            {QStringLiteral("frame_rate"), info.frame_rate},
            {QStringLiteral("frame_count"), info.frame_count},
            {QStringLiteral("compression"), QLatin1String(CompressionName(movie.info.compression))},
            {QStringLiteral("length"), qint64(movie.extent)},
            {QStringLiteral("inside"), JsonNames(MovieHolders(baseName, movie))},
            {QStringLiteral("projector"), ProjectorValue(movie.projector)},
            {QStringLiteral("url"), movie.url.isEmpty() ? QJsonValue() : QJsonValue(movie.url)},
        };
        AddPackingKeys(entry, movie);
        // The notes may be fewer than the movies; a movie past their end gets empty ones, which
        // avoids reading beyond the list.
        AddMovieNotes(entry, movie, i < notes.size() ? notes[i] : MovieNotes{}, unique);
        list.append(entry);
    }
    const QJsonObject root{
        {QStringLiteral("source"), JsonName(source)},
        {QStringLiteral("route"), route},
        {QStringLiteral("movies"), list},
    };
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

// Builds one line per movie, each ended by a line break, so an empty list gives an empty string.
// The fixed fields come first and are present in each row; holders, address, needs and duplicate
// mark follow only where there is something to show.
QString MoviesTable(const QString &source, const MovieList &movies, const QList<MovieNotes> &notes)
{
    const QString baseName = SourceBaseName(source);
    QString out;
    for (qsizetype i = 0; i < movies.size(); ++i) {
        const embed_headinf &movie = movies[i];
        const swf_headinf &info = movie.info;
        // Joined rather than arg()-chained: a source name may hold "%1".
        const QStringList fields{
            QString::number(i),
            EscapeName(MovieEntryName(baseName, int(i))),
            QStringLiteral("offset ") + (movie.source_offset < 0 ? QStringLiteral("-")
                                                                 : QString::number(movie.source_offset)),
            QString::fromLatin1(movie.signature_bytes),
            QStringLiteral("version ") + QString::number(info.version),
            QString::number(info.file_length) + QStringLiteral(" bytes"),
            info.compressed() ? QStringLiteral("compressed") : QStringLiteral("plain"),
            QString::number(FrameWidth(info)) + u'x' + QString::number(FrameHeight(info)),
            QString::number(info.frame_rate) + QStringLiteral(" fps"),
            QString::number(info.frame_count) + QStringLiteral(" frames"),
        };
        // Two spaces part the fields, since single ones occur inside them, as in "offset 512".
        QString line = fields.join(QStringLiteral("  "));
        // The holders are joined first and escaped as one text, so the escaping covers the whole
        // chain and not each name.
        if (!movie.members.isEmpty())
            line += QStringLiteral("  in ") + EscapeName(movie.members.join(QStringLiteral(" › ")));
        if (!movie.url.isEmpty())
            line += QStringLiteral("  from ") + EscapeName(movie.url);
        // Rows past the end of the notes simply lack these two parts.
        if (i < notes.size()) {
            if (const QString needs = NeedsCountText(notes[i].needs); !needs.isEmpty())
                line += QStringLiteral("  ") + needs;
            // Names the first copy by its source and its index there, for example "duplicate of
            // a.exe [2]".
            if (const std::optional<DuplicateOf> &first = notes[i].duplicateOf)
                line += QStringLiteral("  duplicate of ") + EscapeName(first->source) + QStringLiteral(" [")
                        + QString::number(first->index) + u']';
        }
        out += line + u'\n';
    }
    return out;
}

} // namespace torvane::cli
