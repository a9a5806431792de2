/*
 * Times one source's listing with and without the extra readings, and prints how the two compare.
 * ListOnce does one complete listing and returns its wall time, processor time and counts.
 * MeasureListingCost calls it in pairs and keeps the lowest of each time, and PrintListingCost
 * turns those into ratios held against kBound. No state outlives a call, so each listing starts
 * with empty lists.
 */
#include "ListingCost.h"

#include "discovery/ImportRoute.h"
#include "discovery/MovieFactsSink.h"
#include "discovery/MovieNeeds.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits>

#include <time.h>

namespace torvane::bench {

namespace {

// Both readings may add at most this much to the listing.
constexpr double kBound = 1.10;

// Adds up the time of all threads in this process but not of child processes; 2 s and 500000000 ns
// give 2.5.
double ProcessCpuSeconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

struct OneListing {
    double seconds = 0;
    double cpuSeconds = 0;
    qsizetype movies = 0;
    qsizetype needed = 0;
};

// What the command line's listing does with a source before it prints:
// the Import route into the header-facts sink, behind the facts sink, then
// each movie's needs resolved.
OneListing ListOnce(const QString &source, bool readings)
{
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = ProcessCpuSeconds();
    MovieList movies;
    MemberCatalogue members;
    SourceReport report;
    HeaderFactsMovieSink facts(movies);
    MovieFactsWanted wanted;
    wanted.digests = readings;
    wanted.references = readings;
    MovieFactsSink sink(facts, members, wanted);
    DiscoverMoviesForImport(source, sink, report);
    OneListing listing;
    // Without readings this loop is skipped, so needed stays 0 and the resolving costs that run
    // nothing.
    if (readings) {
        for (qsizetype i = 0; i < movies.size(); ++i)
            listing.needed += ResolveMovieNeeds(source, movies, i, members).files.size();
    }
    // The count has to be taken before the list is cleared.
    listing.movies = movies.size();
    ClearMovieList(&movies);
    // Read after ClearMovieList, so releasing the movies counts in both kinds of run.
    listing.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    listing.cpuSeconds = ProcessCpuSeconds() - cpuStart;
    return listing;
}

} // namespace

ListingCost MeasureListingCost(const QString &source, int runs)
{
    ListingCost cost;
    // Starting at the largest double lets the first listing replace it in std::min.
    cost.withReadings = cost.withoutReadings = std::numeric_limits<double>::max();
    cost.withReadingsCpu = cost.withoutReadingsCpu = std::numeric_limits<double>::max();
    // Each goes first every other run: the first of a pair may find the
    // source's pages or a helper's less warm.
    for (int run = 0; run < std::max(1, runs); ++run) {
        for (const bool readings : {run % 2 == 0, run % 2 != 0}) {
            const OneListing listing = ListOnce(source, readings);
            // Wall and processor minima are kept apart and may come from different runs.
            double &best = readings ? cost.withReadings : cost.withoutReadings;
            best = std::min(best, listing.seconds);
            double &bestCpu = readings ? cost.withReadingsCpu : cost.withoutReadingsCpu;
            bestCpu = std::min(bestCpu, listing.cpuSeconds);
            if (readings) {
                cost.movies = listing.movies;
                cost.needed = listing.needed;
            }
        }
    }
    return cost;
}

void PrintListingCost(const char *label, const ListingCost &cost, int runs)
{
    // A zero divisor gives 0, which never passes the bound.
    auto ratio = [](double with, double without) { return without > 0 ? with / without : 0.0; };
    const double wall = ratio(cost.withReadings, cost.withoutReadings);
    const double cpu = ratio(cost.withReadingsCpu, cost.withoutReadingsCpu);
    // The larger ratio decides: wall 1.05 with cpu 1.15 is over 1.10.
    std::printf("  needs and hashes, %s (best of %d, %lld movies, %lld needed files): wall with %.3f s / without %.3f s"
                " = %.2f, cpu with %.3f s / without %.3f s = %.2f (bound %.2f)%s\n",
                label, runs, static_cast<long long>(cost.movies), static_cast<long long>(cost.needed),
                cost.withReadings, cost.withoutReadings, wall, cost.withReadingsCpu, cost.withoutReadingsCpu, cpu,
                kBound, std::max(wall, cpu) > kBound ? "  OVER THE BOUND" : "");
    std::fflush(stdout);
}

} // namespace torvane::bench
