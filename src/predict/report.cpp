/*
 * Writes a run's report. The candidates that fit the pattern are listed up to the limit, followed
 * by a notice when the listing stopped short, then the candidate count and, when rows are due, the
 * statistics table tallied over the same candidate set.
 */
#include "predict/report.hpp"

#include "predict/candidate_search.hpp"
#include "predict/listing.hpp"
#include "text/messages.hpp"

namespace skirmcast {

FormationTally tallyFound(const PredictionBuffers& buffers, std::int32_t rows, std::int32_t offset) {
    FormationTally tally{buffers.normalTally, buffers.fixedTally, rows, &buffers.scratch->correlation};
    tallyCandidates(tally, buffers.scratch->candidates, offset);
    return tally;
}

void writePrediction(Writer& out, const PredictionOptions& options, const EncounterPattern& pattern,
                     const PredictionBuffers& buffers) {
    PositionSet& found = buffers.scratch->candidates;
    findCandidates(pattern, found);
    const std::int32_t count = found.count();

    CandidateListing listing(options, pattern.size, buffers.pairCounts);
    listing.list(found, 0, options.listLimit, [&](const ListedCandidate& listed) { writeListedCandidate(out, listed); });

    if (listingCutShort(options, count)) {
        out.put(text::kOverLimitPrefix);
        out.putDecimal(options.listLimit);
        out.put(text::kOverLimitSuffix);
    }
    out.put(text::kCountPrefix);
    out.putDecimal(count);
    out.put(text::kCountSuffix);

    if (const std::int32_t rows = statisticsRows(options, count); rows > 0) {
        // The offset is the pattern's size, because each candidate's current position lies that
        // many battles past its initial one.
        writeStatisticsTable(out, tallyFound(buffers, rows, pattern.size));
    }
}

}  // namespace skirmcast
