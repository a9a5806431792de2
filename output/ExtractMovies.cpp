#include "output/ExtractMovies.h"

#include "common/PathBytes.h"
#include "common/StopRequest.h"
#include "common/UserDialogs.h"
#include "i18n/LangManager.h"
#include "i18n/StringTable.h"
#include "output/DestinationFolder.h"
#include "output/DirectoryCreation.h"
#include "output/DirectoryPath.h"
#include "output/MessageBoxes.h"
#include "output/MovieFileCopy.h"

#include <cerrno>

#include <unistd.h>

namespace torvane {

namespace {

QString NotWrittenReason(int error)
{
    if (error == EEXIST)
        return TranslateString(QStringLiteral("already exists"));
    return ErrorCodeText(error);
}

bool MakeDestination(const QString &destination, MissingDestination missing, int &error)
{
    error = 0;
    if (missing == MissingDestination::AskFirst)
        return EnsureDirectory(destination);
    const IoResult made = MakeDirectoryTree(destination);
    error = made.error;
    return made.ok();
}

// The levels of `destination` that do not exist yet, deepest first: what a
// failed extraction removes again.
QStringList MissingLevels(const QString &destination)
{
    QStringList missing;
    for (const QString &level : DirectoryTreeLevels(destination, kNativePathStyle)) {
        if (!PathIsDirectory(level))
            missing.prepend(level);
    }
    return missing;
}

// rmdir removes only empty folders: whatever someone else put there stays.
void RemoveEmptyLevels(const QStringList &levels)
{
    for (const QString &level : levels) {
        if (::rmdir(PathToBytes(level).constData()) != 0)
            return;
    }
}

// Copies into the folders `levels` under `folder`, made where missing.
int CopyIntoLevels(const QString &source, int folder, const QStringList &levels, const QString &name)
{
    OpenedFolder level;
    int into = folder;
    for (const QString &levelName : levels) {
        level = MakeOwnLevel(into, levelName);
        if (!level.fd.valid())
            return level.error;
        into = level.fd.get();
    }
    return CopyFileExclusive(source, into, name);
}

} // namespace

ExtractReport ExtractMovies(const ExtractEntrySource &entries, MissingDestination missing)
{
    ExtractReport report;
    bool destinationChecked = false;
    QStringList madeLevels;
    OpenedFolder folder;
    for (int i = 0; i < entries.count() && !StopRequested(); ++i) {
        if (!entries.isChecked(i))
            continue;
        const embed_headinf *record = entries.record(i);
        if (!record)
            continue;
        if (!destinationChecked) {
            report.destination = entries.destination();
            destinationChecked = true;
            if (!PathIsDirectory(report.destination)) {
                madeLevels = MissingLevels(report.destination);
                if (!MakeDestination(report.destination, missing, report.destinationError)) {
                    report.destinationReady = false;
                    return report;
                }
            }
            // Opened once and written through by descriptor: the folder
            // checked is the folder written into.
            folder = OpenDestinationFolder(report.destination, entries.ownLevels());
            if (!folder.fd.valid()) {
                report.destinationReady = false;
                report.destinationError = folder.error;
                if (missing == MissingDestination::AskFirst)
                    ErrorMessageBox(IDS_CREATE_DIR_FAILED, folder.error);
                RemoveEmptyLevels(madeLevels);
                return report;
            }
        }
        const QString name = entries.text(i);
        const QStringList levels = entries.folders(i);
        const QString relative = levels.isEmpty() ? name : levels.join(u'/') + u'/' + name;
        // One separator always, even after one the destination ends in.
        const QString target = report.destination + u'/' + relative;
        if (const int error = CopyIntoLevels(record->temp_path, folder.fd.get(), levels, name))
            report.notWritten.append({relative, NotWrittenReason(error), error});
        else
            report.written.append(target);
    }
    if (report.written.isEmpty())
        RemoveEmptyLevels(madeLevels);
    return report;
}

QString NotWrittenLines(const QList<MovieNotWritten> &notWritten)
{
    QStringList lines;
    for (const MovieNotWritten &movie : notWritten)
        lines.append(movie.name + QStringLiteral(": ") + movie.reason);
    return lines.join(u'\n');
}

namespace {

bool AnyTickedMovie(const ExtractEntrySource &entries)
{
    for (int i = 0; i < entries.count(); ++i) {
        if (entries.isChecked(i) && entries.record(i))
            return true;
    }
    return false;
}

// The entries with the destination read once, so the folder that was
// looked at is the one written into.
class ReadDestination final : public ExtractEntrySource {
public:
    explicit ReadDestination(const ExtractEntrySource &entries)
        : m_entries(entries), m_destination(entries.destination())
    {
    }
    int count() const override { return m_entries.count(); }
    bool isChecked(int index) const override { return m_entries.isChecked(index); }
    const embed_headinf *record(int index) const override { return m_entries.record(index); }
    QString text(int index) const override { return m_entries.text(index); }
    QStringList folders(int index) const override { return m_entries.folders(index); }
    QString destination() const override { return m_destination; }
    int ownLevels() const override { return m_entries.ownLevels(); }

private:
    const ExtractEntrySource &m_entries;
    QString m_destination;
};

// One message for an extraction that did not write everything: how many
// were written and where, then each movie that was not and why.
void ReportPartialExtract(const ExtractReport &report)
{
    QString written;
    QString notWritten;
    LoadTranslatedString(written, IDS_SOME_WRITTEN);
    LoadTranslatedString(notWritten, IDS_NOT_WRITTEN);
    const qsizetype total = report.written.size() + report.notWritten.size();
    const QString text = FormatPrintf(written, {FormatArg(report.written.size()), FormatArg(total),
                                                FormatArg(report.destination)})
        + u'\n' + FormatPrintf(notWritten, {NotWrittenLines(report.notWritten)});
    Dialogs().messageBox(text, MB_ICONERROR | MB_OK);
}

} // namespace

ExtractReport RunExtractCommand(const ExtractEntrySource &entries)
{
    // Nothing to do and nowhere to put it are told before anything is asked:
    // the folder question would otherwise offer to create "".
    if (!AnyTickedMovie(entries)) {
        StringMessageBox(MB_ICONWARNING | MB_OK, IDS_NOTHING_TICKED);
        return {};
    }
    const ReadDestination fixed(entries);
    if (fixed.destination().isEmpty()) {
        StringMessageBox(MB_ICONWARNING | MB_OK, IDS_NO_DESTINATION);
        ExtractReport report;
        report.destinationReady = false;
        return report;
    }

    ExtractReport report = ExtractMovies(fixed, MissingDestination::AskFirst);
    if (!report.destinationReady)
        return report;
    if (!report.notWritten.isEmpty()) {
        ReportPartialExtract(report);
        return report;
    }
    // The closing text is shown as translated, without a formatting step.
    QString finished;
    LoadTranslatedString(finished, IDS_EXTRACT_FINISHED);
    Dialogs().messageBox(finished, MB_ICONINFORMATION | MB_OK);
    return report;
}

} // namespace torvane
