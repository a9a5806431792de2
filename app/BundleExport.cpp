/*
 * Asks for a target file, then resolves, assembles and writes the bundle on the import's worker
 * thread and reports the outcome in one message box. The worker leaves its result in message and
 * style, which this thread reads only after the run has returned and the worker has ended.
 */
#include "app/BundleExport.h"

#include "app/BackgroundImport.h"
#include "common/StopRequest.h"
#include "common/UserDialogs.h"
#include "discovery/MovieNeeds.h"
#include "i18n/LangManager.h"
#include "i18n/StringTable.h"
#include "output/BundleAssembly.h"
#include "output/MessageBoxes.h"
#include "output/PrintfFormat.h"
#include "output/SourceNaming.h"

namespace torvane {

namespace {

QString Translated(int id, const QList<FormatArg> &args = {})
{
    QString text;
    LoadTranslatedString(text, id);
    return FormatPrintf(text, args);
}

} // namespace

QString ExportBundleText()
{
    return Translated(IDS_EXPORT_BUNDLE);
}

void ExportBundle(QWidget *parent, const QString &source, const MovieList &movies, qsizetype index,
                  const MemberCatalogue &members)
{
    if (index < 0 || index >= movies.size())
        return;
    // The first movie keeps the plain name; index 2 adds "[2]" before the suffix, so movies of one
    // source get different proposals.
    const QString proposed = DefaultDestination(source) + (index == 0 ? QString() : QStringLiteral("[%1]").arg(index))
                             + QStringLiteral(".ruf");
    const QString target = Dialogs().getSaveFileName(
        proposed, Translated(IDS_BUNDLE_FILES) + QStringLiteral(" (*.ruf)|*.ruf||"), QStringLiteral("ruf"));
    if (target.isEmpty())
        return;
    // Gathering the members walks the source again, which takes as long as
    // its import did: it runs as an import runs, and may be cancelled so.
    QString message;
    unsigned style = MB_OK | MB_ICONWARNING;
    const bool completed = RunImportInBackground(parent, source, [&] {
        const MovieNeeds needs = ResolveMovieNeeds(source, movies, index, members);
        QString unreadable;
        const std::optional<RuffleBundle> bundle = AssembleRuffleBundle(source, movies, index, needs, unreadable);
        // Checked before the bundle is looked at, so that work cut short by a cancel is not
        // reported as unreadable; message stays empty and no box appears.
        if (StopRequested())
            return;
        if (!bundle) {
            message = Translated(IDS_BUNDLE_UNREADABLE, {unreadable});
            return;
        }
        // Zero means written; any other value is an error code, put into words for the message.
        if (const int written = WriteRuffleBundle(*bundle, target)) {
            message = Translated(IDS_BUNDLE_NOT_WRITTEN, {target, ErrorCodeText(written)});
            return;
        }
        message = Translated(IDS_BUNDLE_WRITTEN, {target});
        if (!bundle->missing.isEmpty())
            message += u'\n' + Translated(IDS_BUNDLE_MISSING, {bundle->missing.join(u'\n')});
        style = MB_OK | MB_ICONINFORMATION;
    });
    // A bundle written just before a cancel is still told of.
    if (completed || !message.isEmpty())
        Dialogs().messageBox(message, style);
}

} // namespace torvane
