#include "app/BundleExport.h"

#include "app/BackgroundImport.h"
#include "common/StopRequest.h"
#include "common/UserDialogs.h"
#include "discovery/MovieNeeds.h"
#include "output/BundleAssembly.h"
#include "output/MessageBoxes.h"
#include "output/SourceNaming.h"

namespace torvane {

QString ExportBundleText()
{
    return QStringLiteral("Export Bundle…");
}

void ExportBundle(QWidget *parent, const QString &source, const MovieList &movies, qsizetype index,
                  const MemberCatalogue &members)
{
    if (index < 0 || index >= movies.size())
        return;
    const QString proposed = DefaultDestination(source) + (index == 0 ? QString() : QStringLiteral("[%1]").arg(index))
                             + QStringLiteral(".ruf");
    const QString target = Dialogs().getSaveFileName(proposed, QStringLiteral("Ruffle Bundle (*.ruf)|*.ruf||"),
                                                     QStringLiteral("ruf"));
    if (target.isEmpty())
        return;
    // Gathering the members walks the source again, which takes as long as
    // its import did: it runs as an import runs, and may be cancelled so.
    QString message;
    unsigned style = MB_OK | MB_ICONWARNING;
    const bool completed = RunImportInBackground(parent, source, [&] {
        const MovieNeeds needs = ResolveMovieNeeds(source, movies, index, members);
        QString error;
        const std::optional<RuffleBundle> bundle = AssembleRuffleBundle(source, movies, index, needs, error);
        if (StopRequested())
            return;
        if (!bundle) {
            message = error;
            return;
        }
        if (const int written = WriteRuffleBundle(*bundle, target)) {
            message = QStringLiteral("cannot write %1: %2").arg(target, ErrorCodeText(written));
            return;
        }
        message = QStringLiteral("wrote %1").arg(target);
        for (const QString &ref : bundle->missing)
            message += QStringLiteral("\nmissing %1").arg(ref);
        style = MB_OK | MB_ICONINFORMATION;
    });
    // A bundle written just before a cancel is still told of.
    if (completed || !message.isEmpty())
        Dialogs().messageBox(message, style);
}

} // namespace torvane
