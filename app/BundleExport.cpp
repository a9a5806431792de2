#include "app/BundleExport.h"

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

void ExportBundle(const QString &source, const MovieList &movies, qsizetype index, const MemberCatalogue &members)
{
    if (index < 0 || index >= movies.size())
        return;
    const QString proposed = DefaultDestination(source) + (index == 0 ? QString() : QStringLiteral("[%1]").arg(index))
                             + QStringLiteral(".ruf");
    const QString target = Dialogs().getSaveFileName(proposed, QStringLiteral("Ruffle Bundle (*.ruf)|*.ruf||"),
                                                     QStringLiteral("ruf"));
    if (target.isEmpty())
        return;
    const MovieNeeds needs = ResolveMovieNeeds(source, movies, index, members);
    QString error;
    const std::optional<RuffleBundle> bundle = AssembleRuffleBundle(source, movies, index, needs, error);
    if (!bundle) {
        Dialogs().messageBox(error, MB_OK | MB_ICONWARNING);
        return;
    }
    if (const int written = WriteRuffleBundle(*bundle, target)) {
        Dialogs().messageBox(QStringLiteral("cannot write %1: %2").arg(target, ErrorCodeText(written)),
                             MB_OK | MB_ICONWARNING);
        return;
    }
    QString text = QStringLiteral("wrote %1").arg(target);
    for (const QString &ref : bundle->missing)
        text += QStringLiteral("\nmissing %1").arg(ref);
    Dialogs().messageBox(text, MB_OK | MB_ICONINFORMATION);
}

} // namespace torvane
