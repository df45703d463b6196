// The entry points of the WebAssembly module behind the browser page. They
// only carry requests and results across the module's edge: every answer
// comes from the same stages the command-line program runs.
//
// A request is written into the module's request buffer: the arguments
// after the program name, each ended by a NUL byte, then the bytes of
// standard input. Results stay in the module until the next request; the
// page reads them through the pointers handed out here, and must take its
// views of memory afresh after every call (memory may have grown).
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "app/run.hpp"
#include "predict/prediction.hpp"
#include "text/messages.hpp"

#define SKIRMCAST_EXPORT(name) extern "C" __attribute__((export_name(#name)))

namespace skirmcast::web {

namespace {

constexpr const char* kInvocationName = "skirmcast";

// What the page gets back from skirmcast_analyze, in this order.
enum AnalysisField : std::size_t {
    kStatus,           // kAnalysisReady, kAnalysisInvalid, kAnalysisHelp or kAnalysisOutOfMemory
    kErrorIndex,       // the byte at which a malformed pattern went wrong
    kSlotCount,        // observed battles
    kCandidateCount,   // positions that fit
    kListLimit,        // the options in effect, after the command-line scan
    kForecastBattles,
    kPairMinimum,
    kShowPairForecast,
    kAnalysisFields
};

enum AnalysisStatus : std::int32_t {
    kAnalysisReady = 0,
    kAnalysisInvalid = 1,
    kAnalysisHelp = 2,
    kAnalysisOutOfMemory = 3,
};

// One listed candidate: its positions, then for each pair count 0 to 6 the
// stretch ahead and the stretch after a wipe-out (distance, position, the
// six fixed formations as bits, bit q for the draw at position + q). Pair
// counts below the minimum, and wipe-out stretches the report leaves out
// (those that come no sooner), hold -1.
constexpr std::size_t kStretchFields = 3;
constexpr std::size_t kCandidateFields = 2 + (kPairWindow + 1) * 2 * kStretchFields;

struct Request {
    std::vector<const char*> argv;
    MemorySource input{""};
};

std::vector<char> requestBuffer;
std::vector<std::int32_t> analysis(kAnalysisFields, 0);
std::vector<std::int32_t> candidateRecords;
WorkingStorage storage;
PreparedRun prepared;
StringSink runOutput;
StringSink runError;

// Splits the request buffer into the argument vector (after the program's
// name) and standard input. Arguments past the given size are not read.
Request readRequest(std::uint32_t argumentBytes, std::uint32_t inputBytes) {
    Request request;
    request.argv.push_back(kInvocationName);
    const char* at = requestBuffer.data();
    const char* const end = at + argumentBytes;
    while (at < end) {
        request.argv.push_back(at);
        while (at < end && *at != '\0') {
            ++at;
        }
        ++at;
    }
    request.argv.push_back(nullptr);
    request.input = MemorySource(std::string_view(end, inputBytes));
    return request;
}

// A request must lie inside the buffer, and an argument must end inside it.
bool validRequest(std::uint32_t argumentBytes, std::uint32_t inputBytes) {
    const std::uint64_t used = std::uint64_t{argumentBytes} + inputBytes;
    return used <= requestBuffer.size() && (argumentBytes == 0 || requestBuffer[argumentBytes - 1] == '\0');
}

void pushStretch(std::int32_t from, std::int32_t distance) {
    candidateRecords.push_back(distance);
    candidateRecords.push_back((from + distance) & 0xFFFF);
    candidateRecords.push_back(pairWindowBits(from + distance));
}

void storeOptions(const PredictionOptions& options) {
    analysis[kListLimit] = options.listLimit;
    analysis[kForecastBattles] = options.forecastBattles;
    analysis[kPairMinimum] = options.pairMinimum;
    analysis[kShowPairForecast] = options.showPairForecast ? 1 : 0;
}

}  // namespace

}  // namespace skirmcast::web

using namespace skirmcast;
using namespace skirmcast::web;

// A buffer of at least `size` bytes for the next request, or null.
SKIRMCAST_EXPORT(skirmcast_request_buffer) char* skirmcastRequestBuffer(std::uint32_t size) {
    if (requestBuffer.size() < size) {
        requestBuffer.resize(size);
    }
    return requestBuffer.data();
}

// The whole program, as on the command line: returns the exit status; the
// bytes it wrote are at skirmcast_output and skirmcast_error.
SKIRMCAST_EXPORT(skirmcast_run) std::int32_t skirmcastRun(std::uint32_t argumentBytes, std::uint32_t inputBytes) {
    runOutput.bytes.clear();
    runError.bytes.clear();
    if (!validRequest(argumentBytes, inputBytes)) {
        return -1;
    }
    Request request = readRequest(argumentBytes, inputBytes);
    RunEnvironment environment{request.input, runOutput, runError};
    return runProgram(static_cast<int>(request.argv.size() - 1), request.argv.data(), environment);
}

SKIRMCAST_EXPORT(skirmcast_output) const char* skirmcastOutput() {
    return runOutput.bytes.data();
}
SKIRMCAST_EXPORT(skirmcast_output_size) std::uint32_t skirmcastOutputSize() {
    return static_cast<std::uint32_t>(runOutput.bytes.size());
}
SKIRMCAST_EXPORT(skirmcast_error) const char* skirmcastError() {
    return runError.bytes.data();
}
SKIRMCAST_EXPORT(skirmcast_error_size) std::uint32_t skirmcastErrorSize() {
    return static_cast<std::uint32_t>(runError.bytes.size());
}

// The run's first stages and the candidate search, kept for the calls
// below. Returns the analysis fields (status first), or null for a request
// outside the buffer.
SKIRMCAST_EXPORT(skirmcast_analyze) const std::int32_t* skirmcastAnalyze(std::uint32_t argumentBytes,
                                                                         std::uint32_t inputBytes) {
    if (!validRequest(argumentBytes, inputBytes)) {
        return nullptr;
    }
    std::fill(analysis.begin(), analysis.end(), 0);
    candidateRecords.clear();
    prepared = PreparedRun{};
    // Fresh storage for every analysis: the stages expect it zeroed.
    releaseStorage(storage, std::free);
    if (!acquireStorage(storage, std::calloc, std::free)) {
        analysis[kStatus] = kAnalysisOutOfMemory;
        return analysis.data();
    }
    Request request = readRequest(argumentBytes, inputBytes);
    prepared = prepareRun(static_cast<int>(request.argv.size() - 1), request.argv.data(), request.input, storage);
    storeOptions(prepared.settings);
    if (prepared.settings.showHelp) {
        analysis[kStatus] = kAnalysisHelp;
        return analysis.data();
    }
    if (!prepared.pattern) {
        analysis[kStatus] = kAnalysisInvalid;
        analysis[kErrorIndex] = prepared.error.index;
        return analysis.data();
    }
    PositionSet& found = storage.scratch->prediction.candidates;
    findCandidates(*prepared.pattern, found);
    analysis[kStatus] = kAnalysisReady;
    analysis[kSlotCount] = prepared.pattern->size;
    analysis[kCandidateCount] = found.count();
    return analysis.data();
}

// The slots of the analysed pattern (bit 0 for A up to bit 3 for D).
SKIRMCAST_EXPORT(skirmcast_slots) const std::int32_t* skirmcastSlots() {
    return prepared.pattern ? prepared.pattern->slots : nullptr;
}

// Candidates number first + 1 onwards, at most `count` and never past the
// listing limit, with their pair forecasts when option a is on. Returns how
// many records skirmcast_candidate_records holds.
SKIRMCAST_EXPORT(skirmcast_candidates) std::int32_t skirmcastCandidates(std::int32_t first, std::int32_t count) {
    candidateRecords.clear();
    if (analysis[kStatus] != kAnalysisReady || first < 0 || count <= 0) {
        return 0;
    }
    const PredictionOptions& options = prepared.settings;
    const std::int64_t end = std::min<std::int64_t>(std::int64_t{first} + count, options.listLimit);
    PairForecaster forecaster(storage.pairCounts, options.pairMinimum);
    std::int32_t number = 0;
    storage.scratch->prediction.candidates.forEach([&](std::int32_t initial) {
        const std::int32_t index = number++;
        if (index < first || index >= end) {
            return;
        }
        const Candidate candidate{initial, initial + prepared.pattern->size};
        candidateRecords.push_back(candidate.initial);
        candidateRecords.push_back(candidate.current);
        for (std::int32_t j = 0; j <= kPairWindow; ++j) {
            if (!options.showPairForecast || j < options.pairMinimum) {
                candidateRecords.insert(candidateRecords.end(), 2 * kStretchFields, -1);
                continue;
            }
            const PairForecaster::Distances distances = forecaster.distancesFor(candidate, j);
            pushStretch(candidate.current, distances.ahead);
            if (distances.wipeIsSooner()) {
                pushStretch(candidate.initial, distances.afterWipe);
            } else {
                candidateRecords.insert(candidateRecords.end(), kStretchFields, -1);
            }
        }
    });
    return static_cast<std::int32_t>(candidateRecords.size() / kCandidateFields);
}

SKIRMCAST_EXPORT(skirmcast_candidate_records) const std::int32_t* skirmcastCandidateRecords() {
    return candidateRecords.data();
}

// The upcoming-battle statistics over every candidate: returns the number of
// rows (0 when the table is off or nothing fits); the rows are at
// skirmcast_tally_normal (4 a row) and skirmcast_tally_fixed (2 a row).
SKIRMCAST_EXPORT(skirmcast_tally) std::int32_t skirmcastTally() {
    if (analysis[kStatus] != kAnalysisReady || analysis[kCandidateCount] == 0) {
        return 0;
    }
    return tallyFound(predictionBuffers(storage), prepared.settings.forecastBattles, prepared.pattern->size).rows;
}

SKIRMCAST_EXPORT(skirmcast_tally_normal) const std::int32_t* skirmcastTallyNormal() {
    return storage.normalTally;
}
SKIRMCAST_EXPORT(skirmcast_tally_fixed) const std::int32_t* skirmcastTallyFixed() {
    return storage.fixedTally;
}

// The program's version, NUL-terminated.
SKIRMCAST_EXPORT(skirmcast_version) const char* skirmcastVersion() {
    return text::kVersion.data();
}

// The options' defaults and largest values: list limit, forecast battles and
// pair minimum, each as default then maximum (the least is 0 for all).
SKIRMCAST_EXPORT(skirmcast_option_limits) const std::int32_t* skirmcastOptionLimits() {
    static constexpr std::int32_t kLimits[] = {
        PredictionOptions::kDefaultListLimit,       PredictionOptions::kMaxListLimit,
        PredictionOptions::kDefaultForecastBattles, PredictionOptions::kMaxForecastBattles,
        PredictionOptions::kDefaultPairMinimum,     PredictionOptions::kMaxPairMinimum,
    };
    return kLimits;
}

// Layout constants, so that the page reads records the way they are written.
SKIRMCAST_EXPORT(skirmcast_candidate_fields) std::int32_t skirmcastCandidateFields() {
    return static_cast<std::int32_t>(kCandidateFields);
}
