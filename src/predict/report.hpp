// The report: the candidate lines (with their forecast blocks), the summary
// lines and the statistics table, over the storage a run hands the stages.
#pragma once

#include <cstdint>

#include "model/encounter_pattern.hpp"
#include "model/position_set.hpp"
#include "predict/formation_tally.hpp"
#include "predict/glance.hpp"
#include "predict/options.hpp"
#include "predict/slip_finder.hpp"
#include "text/writer.hpp"

namespace skirmcast {

// What the prediction stages work in besides the specified buffers.
struct PredictionScratch {
    PositionSet candidates;
    CorrelationScratch correlation;
    GlanceScratch glance;  // touched only by front ends that show the glance
    SlipScratch slipWork;  // the same for the slip finder
    SlipFinding slip;
};

struct PredictionBuffers {
    std::int32_t* pairCounts = nullptr;   // 65536 entries
    std::int32_t* normalTally = nullptr;  // 65536 rows of 4, zeroed
    std::int32_t* fixedTally = nullptr;   // 65536 rows of 2, zeroed
    PredictionScratch* scratch = nullptr;
};

// The statistics over the candidates found (scratch->candidates), whose
// current positions lie offset past their initial ones: fills (replaces)
// the first rows of the tally buffers.
FormationTally tallyFound(const PredictionBuffers& buffers, std::int32_t rows, std::int32_t offset);

// The candidate lines (with their forecast blocks), the summary lines and
// the statistics table.
void writePrediction(Writer& out, const PredictionOptions& options, const EncounterPattern& pattern,
                     const PredictionBuffers& buffers);

}  // namespace skirmcast
