#pragma once
// Judges one place where a movie signature was found.

#include "discovery/MovieSink.h"
#include "discovery/ScanSession.h"
#include "discovery/SourceReport.h"

#include <cstdint>

namespace torvane {

// Judges the candidate at `signature` within `where`: the header rules
// over the bytes the candidate can occupy, then a plain movie's declared
// length must lie within the searched bytes and the tags must hold
// together. Hands an accepted movie to the session's sink, then searches
// a compressed movie's decoded body for movies of its own. True when the
// sink took it; false too once the budget is spent or a stop requested.
bool AcceptMovieCandidate(const uint8_t *signature, const SearchedBytes &where, ScanSession &session);

// What became of a candidate: taken by the sink; no movie in the bytes it
// was judged on; or a movie (or a candidate the budget or a stop cut
// short) that the sink did not get or refused.
enum class CandidateOutcome : uint8_t { Taken, NoMovie, NotTaken };

// AcceptMovieCandidate, telling what became of the candidate.
CandidateOutcome JudgeMovieCandidate(const uint8_t *signature, const SearchedBytes &where, ScanSession &session);

// The same for a candidate standing alone in [signature, end) (an archive
// member), with a session of its own; a spent budget goes into `report`.
bool AcceptMovieCandidate(const uint8_t *signature, const uint8_t *end, int64_t source_length,
                          int64_t source_offset, MovieSink &sink, SourceReport &report);

} // namespace torvane
