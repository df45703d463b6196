/*
 * Turns the found set into numbered ListedCandidate records for a window of numbers and writes
 * each one as a report line. walk counts set members in the set's order. fill completes one reused
 * record per listed member with its reduced positions and, when option a is on, the forecaster's
 * stretches. The caller's visitor sees that record before the next fill overwrites it.
 */
#include "predict/listing.hpp"

#include <algorithm>

#include "text/messages.hpp"

namespace skirmcast {

std::int32_t listedCount(const PredictionOptions& options, std::int32_t candidates) {
    return std::min(candidates, options.listLimit);
}

// With a limit of 0 the player asked for no list, so nothing was cut short.
bool listingCutShort(const PredictionOptions& options, std::int32_t candidates) {
    return candidates > options.listLimit && options.listLimit > 0;
}

std::int32_t statisticsRows(const PredictionOptions& options, std::int32_t candidates) {
    return candidates > 0 && options.forecastBattles > 0 ? options.forecastBattles : 0;
}

CandidateListing::CandidateListing(const PredictionOptions& options, std::int32_t sinceWipe,
                                   std::int32_t* pairCountTable)
    : options_(options), sinceWipe_(sinceWipe), forecaster_(pairCountTable, options.pairMinimum) {}

void CandidateListing::walk(const PositionSet& found, std::int32_t first, std::int32_t count, Visitor visit) {
    // Computed in 64 bits so that first + count cannot overflow, and cut at the list limit: first
    // 95, count 10 and limit 100 give end 100, so numbers 96 to 100 are listed.
    const std::int64_t end = std::min<std::int64_t>(std::int64_t{first} + count, options_.listLimit);
    if (first < 0 || first >= end) {
        return;
    }
    std::int32_t index = 0;
    // forEach visits the whole set; members before first, or from end on, only advance the index.
    found.forEach([&](std::int32_t initial) {
        const std::int32_t at = index++;
        if (at >= first && at < end) {
            // Numbers are 1-based, so index 0 in the set's order is No.1.
            fill(at + 1, initial);
            visit.call(visit.target, listed_);
        }
    });
}

void CandidateListing::fill(std::int32_t number, std::int32_t initial) {
    const Candidate candidate{initial, initial + sinceWipe_};
    listed_.number = number;
    listed_.initial = reducedPosition(candidate.initial);
    listed_.current = reducedPosition(candidate.current);
    listed_.forecast = options_.showPairForecast;
    if (listed_.forecast) {
        forecaster_.forecast(candidate, listed_);
    } else {
        // Cleared so that a record reused after an earlier forecast shows no stale stretches.
        listed_.stretchCount = 0;
    }
}

void writeListedCandidate(Writer& out, const ListedCandidate& listed) {
    out.put(text::kCandidateNumber);
    out.putDecimal(listed.number);
    out.put(text::kCandidateCurrent);
    out.putPosition(listed.current);
    out.put(text::kCandidateInitial);
    out.putPosition(listed.initial);
    out.put(text::kCandidateEnd);
    if (listed.forecast) {
        writeForecastBlock(out, listed);
    }
}

}  // namespace skirmcast
