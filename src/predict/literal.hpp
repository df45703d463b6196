// The literal forms of the prediction stages: each the loop a player would
// reason out by hand, for tests to hold the fast stages against and for
// benchmarks to measure them by. They are slow, and some allocate; the
// program itself never runs them.
#pragma once

#include <cstdint>
#include <span>

#include "model/encounter_pattern.hpp"
#include "predict/formation_tally.hpp"
#include "predict/glance.hpp"
#include "predict/options.hpp"
#include "predict/slip_finder.hpp"

namespace skirmcast {

// The literal match: every slot admits the formation drawn at initial + j.
// Tried at every position, it is the literal candidate search.
bool matchesAt(const EncounterPattern& pattern, std::int32_t initial);

// The literal match of a run's record, part by part (the parts between
// wipe-outs, in order): in every part, slot j admits the formation drawn at
// initial + j, since a wipe-out takes the sequence back to the initial
// position.
bool recordMatchesAt(std::span<const EncounterPattern> parts, std::int32_t initial);

// The literal tally of one candidate's next battles, added to the rows.
void tallyLiteral(FormationTally& tally, std::int32_t current);

// The literal pair search: battles from `from` until a stretch with `count`
// pair formations begins, or 0 if no position has that count.
std::int32_t pairDistanceLiteral(std::int32_t from, std::int32_t count);

// The literal glance: every position matched, every candidate's battles and
// stretches searched from scratch.
Glance summarizeCandidatesLiteral(const EncounterPattern& pattern, const PredictionOptions& options);

// The same for a run's record: every position matched part by part, the
// current positions the length of the last part past the initial ones.
Glance summarizeRecordLiteral(std::span<const EncounterPattern> parts, const PredictionOptions& options);

// The literal slip finder: every position, slot by slot, its mismatches
// counted up to three, grouped in a map.
void findSlipsLiteral(const EncounterPattern& pattern, SlipFinding& finding);

// The same for a run's record: the battles of every part in turn, battle b
// of a part drawn at initial + b.
void findSlipsLiteral(std::span<const EncounterPattern> parts, SlipFinding& finding);

}  // namespace skirmcast
