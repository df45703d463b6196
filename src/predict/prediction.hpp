// Prediction: which positions of the battle random sequence fit the observed
// battles, what the next battles bring over all of them, and how far away
// the six-battle stretches with a given number of two-enemy formations are.
//
// Each stage has its own header; this one gathers them, in the order a run
// meets them. Each stage has a literal form, the loop as a player would
// reason it out, and the fast form the program runs; tests hold the two
// against each other.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "model/battle_random.hpp"
#include "model/encounter_pattern.hpp"
#include "model/position_set.hpp"
#include "predict/options.hpp"
#include "text/writer.hpp"

#include "predict/candidate_search.hpp"
#include "predict/formation_tally.hpp"
#include "predict/listed_candidate.hpp"
#include "predict/pair_forecast.hpp"
#include "predict/listing.hpp"
#include "predict/slip_finder.hpp"
#include "predict/glance.hpp"
#include "predict/report.hpp"
#include "predict/literal.hpp"
