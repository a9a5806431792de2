#pragma once
// One movie found in a source, and the ordered list of them that the window
// owns. Records are only appended by discovery and removed all at once.

#include "movies/MovieIdentity.h"
#include "movies/MovieKind.h"
#include "movies/PackingScheme.h"
#include "movies/ProjectorLayout.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace torvane {

// The signature, version byte and file length that open every movie file.
inline constexpr int64_t kFileHeaderLength = 8;

// Facts read from a movie's SWF header.
struct swf_headinf {
    int32_t frame_count = 0;  // 0..65535
    int32_t frame_rate = 0;   // whole frames per second (the 8.8 value's high byte)
    int32_t version = 0;      // 1..127
    int32_t file_length = 0;  // declared length incl. the 8-byte header; after inflation for CWS
    int32_t rect_bits = 0;    // bits per frame-rectangle coordinate
    int32_t x_min = 0;        // frame rectangle in twips
    int32_t x_max = 0;
    int32_t y_min = 0;
    int32_t y_max = 0;
    // How the body after the 8-byte header is stored, as the signature's
    // first letter says: "F" plain, "C" zlib, "Z" LZMA (in either case).
    MovieCompression compression = MovieCompression::None;
    bool compressed() const { return compression != MovieCompression::None; }
};

struct embed_headinf {
    swf_headinf info;
    // Working fields, valid only while discovery handles this movie: they
    // point into memory that discovery releases before it returns.
    const uint8_t *body = nullptr;
    int32_t body_length = 0;
    QString temp_path;  // the movie's temporary file, owned by the list
    const uint8_t *signature = nullptr;
    // Where the signature lay, kept after discovery for listings: its offset
    // from the start of the searched bytes (-1 when unknown) and its three
    // bytes in the case in which they were found.
    int64_t source_offset = -1;
    QByteArray signature_bytes;
    // Bytes of the movie as it lies from its signature on: what its
    // temporary file holds. For a compressed movie less than file_length.
    int64_t extent = 0;
    // The compressed movies whose decoded bytes hold this one, outermost
    // first, each as its ordinal among the movies handed to the sink by the
    // same scan (a sink appending to a list that started empty gets list
    // indexes). Empty for a movie lying in the searched bytes themselves;
    // source_offset then counts from the start of the innermost one's
    // uncompressed file.
    QList<qsizetype> inside;
    // The container members that lead to the bytes this movie was found in,
    // outermost first (empty for the source's own bytes); source_offset then
    // counts in the innermost member's bytes.
    QStringList members;
    // The absolute address the innermost of `members` that has one was
    // served from; empty when none has.
    QString url;
    // The projector layout that places this movie, if one does.
    ProjectorKind projector = ProjectorKind::None;
    // A movie opened from bytes that hid it: how they hid it, and how many
    // they are (source_offset says where they start). Its `extent` bytes
    // from `signature` are then the opened movie, what its file holds.
    PackingScheme packing = PackingScheme::None;
    int64_t packed_length = 0;
    // What is off in a movie that plays all the same, in words.
    QStringList warnings;
    // Character ids of the DefineBinaryData tags of a loader that look
    // packed (large, of high entropy, handed to loadBytes) but that no
    // scheme opened.
    QList<int> packed_unknown;
    // Digests of the movie's bytes, when the sink was asked for them.
    MovieIdentity identity;
    // The file references its code makes, as written, when the sink was
    // asked for them.
    QStringList references;
};

// Element addresses stay valid from the end of a discovery to the next
// ClearMovieList: nothing appends in between.
using MovieList = QList<embed_headinf>;

// Copies `record` to the end of `list`; returns its index.
qsizetype AppendMovie(MovieList &list, const embed_headinf &record);

// Deletes every record's temporary file (failures ignored) and empties the
// list. Does nothing when given no list.
void ClearMovieList(MovieList *list);

} // namespace torvane
