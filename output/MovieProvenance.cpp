/*
 * Lists a movie's holders: its `members`, then an entry name for each index in `inside`.
 */
#include "output/MovieProvenance.h"

#include "output/SourceNaming.h"

namespace torvane {

QStringList MovieHolders(const QString &baseName, const embed_headinf &movie)
{
    QStringList holders = movie.members;
    for (const qsizetype outer : movie.inside)
        holders.push_back(MovieEntryName(baseName, int(outer)));
    return holders;
}

} // namespace torvane
