#pragma once
// What reading each movie's digests and the files it needs adds to a
// listing: the core's work of `torvane-cli list --json` on one source, run
// in this process with those readings and without them (the listing as it
// was before them), the fastest of a few runs of each, taken in turns so
// that a busy machine weighs on both alike.

#include <QString>

namespace torvane::bench {

struct ListingCost {
    double withReadings = 0;     // seconds
    double withoutReadings = 0;  // seconds
    // The process's processor time, which other work on a shared machine
    // disturbs less than the wall clock.
    double withReadingsCpu = 0;
    double withoutReadingsCpu = 0;
    qsizetype movies = 0;        // listed by the run with them
    qsizetype needed = 0;        // files the movies need, found or not
};

ListingCost MeasureListingCost(const QString &source, int runs = 3);

// One line: "needs and hashes, LABEL: with ... s / without ... s = RATIO (bound 1.10)",
// for the wall clock and for the processor time.
void PrintListingCost(const char *label, const ListingCost &cost, int runs = 3);

} // namespace torvane::bench
