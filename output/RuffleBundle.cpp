/*
 * Writes a movie and its companion files into a new zip with a TOML manifest. WriteRuffleBundle
 * creates the target and hands its descriptor to WriteZip inside an Output; libarchive passes the
 * zip's bytes to WriteToFile, which writes them there and records an errno on failure. The
 * manifest goes in first, then the movie, then the other files. When a step fails after the target
 * was created, the target is removed.
 */
#include "output/RuffleBundle.h"

#include "common/FilePieces.h"
#include "common/PathBytes.h"
#include "common/UniqueFd.h"
#include "common/WriteAll.h"


#include <archive.h>
#include <archive_entry.h>

#include <cerrno>
#include <ctime>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

namespace torvane {

namespace {

struct ArchiveWriteDeleter {
    void operator()(archive *a) const { archive_write_free(a); }
};
using ArchiveWriter = std::unique_ptr<archive, ArchiveWriteDeleter>;

struct EntryDeleter {
    void operator()(archive_entry *e) const { archive_entry_free(e); }
};
using Entry = std::unique_ptr<archive_entry, EntryDeleter>;

// Where the writer's bytes go, and the first error on the way.
struct Output {
    int fd = -1;
    int error = 0;
};

la_ssize_t WriteToFile(archive *, void *data, const void *buffer, size_t length)
{
    auto *output = static_cast<Output *>(data);
    // libarchive only learns that the write failed; the errno is kept in Output for WriteZip to
    // return.
    if (const int error = WriteAll(output->fd, buffer, length)) {
        output->error = error;
        return -1;
    }
    return static_cast<la_ssize_t>(length);
}

// A TOML basic string: quotes, backslashes and control characters escaped.
QByteArray TomlString(const QString &text)
{
    QByteArray out = "\"";
    for (const QChar c : text) {
        if (c == u'"' || c == u'\\')
            out += '\\' + QByteArray(1, char(c.unicode()));
        else if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QChar(u'0')).toLatin1();
        else
            out += QString(c).toUtf8();
    }
    return out + '"';
}

// A comment line: a name with a line break must not end it early.
QByteArray CommentText(const QString &text)
{
    QString flat = text;
    for (QChar &c : flat) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = u'?';
    }
    return flat.toUtf8();
}

// Starts an entry, whose data must follow before the next header. The size goes into the header,
// so it has to be known before the first byte is written.
bool AddHeader(archive *writer, const QString &path, int64_t size)
{
    const Entry entry(archive_entry_new());
    const QByteArray name = path.toUtf8();
    archive_entry_set_pathname_utf8(entry.get(), name.constData());
    archive_entry_set_filetype(entry.get(), AE_IFREG);
    archive_entry_set_perm(entry.get(), 0644);
    archive_entry_set_size(entry.get(), size);
    archive_entry_set_mtime(entry.get(), std::time(nullptr), 0);
    return archive_write_header(writer, entry.get()) == ARCHIVE_OK;
}

bool AddEntry(archive *writer, const QString &path, const QByteArray &bytes)
{
    // An empty entry is complete with its header alone; a short write counts as a failure.
    return AddHeader(writer, path, bytes.size())
           && (bytes.isEmpty() || archive_write_data(writer, bytes.constData(), size_t(bytes.size())) == bytes.size());
}

// A file's bytes copied piece by piece from where they lie.
bool AddFile(archive *writer, const BundleFile &file)
{
    if (!AddHeader(writer, QStringLiteral("content/") + file.path, file.range.length))
        return false;
    // Kept apart from the read's result, so a refused write fails the entry whatever
    // ReadFilePieces returns.
    bool written = true;
    const bool read = ReadFilePieces(file.from, file.range, [&](ByteView piece) {
        written = archive_write_data(writer, piece.data(), size_t(piece.size())) == piece.size();
        return written;
    });
    return read && written;
}

int WriteZip(const RuffleBundle &bundle, Output &output)
{
    // Freed on every return; `output` belongs to the caller and so outlives any write that freeing
    // still makes.
    const ArchiveWriter writer(archive_write_new());
    if (!writer || archive_write_set_format_zip(writer.get()) != ARCHIVE_OK
        || archive_write_open(writer.get(), &output, nullptr, WriteToFile, nullptr) != ARCHIVE_OK)
        return output.error ? output.error : EIO;
    bool written = AddEntry(writer.get(), QStringLiteral("ruffle-bundle.toml"), RuffleBundleToml(bundle))
                   && AddFile(writer.get(), bundle.movie);
    for (qsizetype i = 0; written && i < bundle.files.size(); ++i)
        written = AddFile(writer.get(), bundle.files[i]);
    // Closing writes the zip's central directory, so it can fail after every entry went in.
    if (archive_write_close(writer.get()) != ARCHIVE_OK)
        written = false;
    // EIO stands for failures that left no errno in Output, such as a source that could not be
    // read.
    return written ? 0 : (output.error ? output.error : EIO);
}

} // namespace

QByteArray RuffleBundleToml(const RuffleBundle &bundle)
{
    QByteArray toml = "[bundle]\nname = " + TomlString(bundle.name) + "\nurl = "
                      + TomlString(QStringLiteral("file:///") + bundle.movie.path) + '\n';
    for (const QString &ref : bundle.missing)
        toml += "# missing: " + CommentText(ref) + '\n';
    for (const QString &ref : bundle.remote)
        toml += "# remote, not included: " + CommentText(ref) + '\n';
    return toml;
}

int WriteRuffleBundle(const RuffleBundle &bundle, const QString &target)
{
    const QByteArray targetName = PathToBytes(target);
    // O_EXCL refuses any existing name, a symlink included.
    UniqueFd out(::open(targetName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!out.valid())
        return errno;
    Output output{out.get(), 0};
    int error = WriteZip(bundle, output);
    // Closed even after a failure, since closing can itself report a write error; an earlier error
    // wins.
    if (const int closed = out.close(); error == 0)
        error = closed;
    if (error != 0)
        ::unlink(targetName.constData());  // ours: created above
    return error;
}

} // namespace torvane
