// The entry points of the WebAssembly module behind the browser page. They
// only carry requests and results across the module's edge: every answer,
// and every rule of what is shown, comes from the stages the command-line
// program runs.
//
// A request is written into the module's request buffer: the number of
// arguments after the program name, then each argument as its length and
// its bytes, then the bytes of standard input to the end of the request
// (numbers as 32-bit little-endian). An argument is one field whatever bytes
// it holds: a pattern can never turn into further arguments. As in a C
// argument vector, an argument ends at a NUL it may hold.
//
// Results stay in the module until the next request; the page reads them
// through the pointers handed out here, and must take its views of memory
// afresh after every call (memory may have grown). Each record's layout is
// a text (the k...Layout constants below, handed out by the *_layout
// calls), so that the page finds every field by name and notices a module
// that does not match it.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "app/run.hpp"
#include "predict/prediction.hpp"
#include "text/messages.hpp"

#define SKIRMCAST_EXPORT(name) extern "C" __attribute__((export_name(#name)))

namespace skirmcast::web {

namespace {

constexpr const char* kInvocationName = "skirmcast";

// A layout text: sections "name:repeat:field,field,..." joined by ";". A
// record is the sections in order, each its fields repeated `repeat` times.
constexpr std::int32_t layoutFields(std::string_view layout) {
    std::int32_t total = 0;
    while (!layout.empty()) {
        const std::size_t end = std::min(layout.find(';'), layout.size());
        const std::string_view section = layout.substr(0, end);
        const std::size_t first = section.find(':');
        const std::size_t second = section.find(':', first + 1);
        std::int32_t repeat = 0;
        for (std::size_t i = first + 1; i < second; ++i) {
            repeat = repeat * 10 + (section[i] - '0');
        }
        std::int32_t fields = 1;
        for (std::size_t i = second + 1; i < section.size(); ++i) {
            fields += section[i] == ',' ? 1 : 0;
        }
        total += repeat * fields;
        layout.remove_prefix(std::min(end + 1, layout.size()));
    }
    return total;
}

// What skirmcast_analyze hands back.
enum AnalysisField : std::size_t {
    kStatus,          // an AnalysisStatus
    kErrorIndex,      // the byte at which a malformed pattern went wrong
    kSlotCount,       // observed battles
    kCandidateCount,  // positions that fit
    kListLimit,       // the options in effect, after the command-line scan
    kForecastBattles,
    kPairMinimum,
    kShowPairForecast,
    kListedCount,  // candidates the listing holds
    kCutShort,     // 1 when the report says the listing stopped at the limit
    kTableRows,    // rows of the statistics table the report shows (0: none)
    kAnalysisFields
};
constexpr std::string_view kAnalysisLayout =
    "analysis:1:status,errorIndex,slotCount,candidateCount,listLimit,forecastBattles,pairMinimum,"
    "showPairForecast,listedCount,cutShort,tableRows";
static_assert(layoutFields(kAnalysisLayout) == kAnalysisFields);

enum AnalysisStatus : std::int32_t {
    kAnalysisReady = 0,
    kAnalysisInvalid = 1,
    kAnalysisHelp = 2,
    kAnalysisOutOfMemory = 3,
};
// The statuses by name, in the order of their values.
constexpr std::string_view kStatusNames = "ready,invalid,help,outOfMemory";

// One listed candidate, as ListedCandidate holds it: positions reduced;
// stretches past stretchCount, and wipe-out fields when wipeSooner is 0,
// hold -1. Bits: bit q set when the draw at position + q brings B.
constexpr std::string_view kCandidateLayout =
    "candidate:1:number,initial,current,forecast,stretchCount;"
    "stretches:7:pairs,aheadDistance,aheadPosition,aheadBits,wipeSooner,wipeDistance,wipePosition,wipeBits";
constexpr std::size_t kCandidateFields = layoutFields(kCandidateLayout);
static_assert(kCandidateFields == 5 + (kPairWindow + 1) * 8);

// The glance (Glance): what all candidates say together. Ranges of the
// stretches past stretchCount, and next battles past battles, hold -1;
// afterWipe's range is all 0 when no candidate's wipe-out comes sooner.
constexpr std::string_view kGlanceLayout =
    "glance:1:count,sole,soleInitial,soleCurrent,agree,battles,pairFrom,stretchCount;"
    "next:10:letter,normalA,normalB,normalC,normalD;"
    "stretches:7:pairs,aheadMin,aheadMax,wipeCandidates,wipeMin,wipeMax";
static_assert(layoutFields(kGlanceLayout) ==
              8 + kGlanceBattles * (1 + kNormalFormations) + (kPairWindow + 1) * 6);

// The slip finding (SlipFinding) over the analysed record: the mismatch
// level (1 or 2, 0 when nothing is that near), the near fits, the distinct
// groups and those kept (likeliest first), and the number of battles at
// skirmcast_slip_battles. A group's battles are 1-based, its positions
// reduced; the second battle and formation, and groups past groupCount,
// hold -1.
constexpr std::string_view kSlipLayout =
    "slip:1:mismatches,positions,groupTotal,groupCount,battleCount;"
    "groups:32:battleA,battleB,broughtA,broughtB,count,initial,current";
constexpr std::size_t kSlipGroupFields = 7;
static_assert(layoutFields(kSlipLayout) == 5 + kMaxSlipGroups * kSlipGroupFields);

std::vector<std::int32_t> analysis(kAnalysisFields, 0);
std::vector<std::int32_t> glanceRecord;
std::vector<std::int32_t> slipRecord;
std::vector<std::int32_t> slipBattles;
std::vector<std::int32_t> candidateRecords;
WorkingStorage storage;
PreparedRun prepared;
StringSink runOutput;
StringSink runError;

// The request buffer: plain C allocation, so that a request too large for
// the memory left is refused with a null pointer instead of a trap.
char* requestBuffer = nullptr;
std::size_t requestCapacity = 0;

// The parsed request: each argument in its own NUL-terminated string.
struct Request {
    std::vector<std::string> arguments;
    std::vector<const char*> argv;
    MemorySource input{""};
};

bool readLength(std::string_view& bytes, std::uint32_t& value) {
    if (bytes.size() < sizeof value) {
        return false;
    }
    unsigned char raw[sizeof value];
    std::memcpy(raw, bytes.data(), sizeof value);
    value = std::uint32_t{raw[0]} | std::uint32_t{raw[1]} << 8 | std::uint32_t{raw[2]} << 16 |
            std::uint32_t{raw[3]} << 24;
    bytes.remove_prefix(sizeof value);
    return true;
}

// False for a request that does not lie inside the buffer or whose fields
// run past its end.
bool readRequest(std::uint32_t size, Request& request) {
    if (size > requestCapacity) {
        return false;
    }
    std::string_view bytes(requestBuffer, size);
    std::uint32_t count = 0;
    if (!readLength(bytes, count) || count > bytes.size() / sizeof count) {
        return false;
    }
    request.arguments.reserve(count);
    for (std::uint32_t a = 0; a < count; ++a) {
        std::uint32_t length = 0;
        if (!readLength(bytes, length) || length > bytes.size()) {
            return false;
        }
        request.arguments.emplace_back(bytes.substr(0, length));
        bytes.remove_prefix(length);
    }
    request.argv.push_back(kInvocationName);
    for (const std::string& argument : request.arguments) {
        request.argv.push_back(argument.c_str());
    }
    request.argv.push_back(nullptr);
    request.input = MemorySource(bytes);
    return true;
}

int argumentCount(const Request& request) {
    return static_cast<int>(request.argv.size() - 1);
}

void storeOptions(const PredictionOptions& options) {
    analysis[kListLimit] = options.listLimit;
    analysis[kForecastBattles] = options.forecastBattles;
    analysis[kPairMinimum] = options.pairMinimum;
    analysis[kShowPairForecast] = options.showPairForecast ? 1 : 0;
}

void pushStretch(const ShownStretch& stretch) {
    candidateRecords.push_back(stretch.distance);
    candidateRecords.push_back(stretch.position);
    candidateRecords.push_back(stretch.bits);
}

void pushCandidate(const ListedCandidate& listed) {
    candidateRecords.push_back(listed.number);
    candidateRecords.push_back(listed.initial);
    candidateRecords.push_back(listed.current);
    candidateRecords.push_back(listed.forecast ? 1 : 0);
    candidateRecords.push_back(listed.stretchCount);
    for (std::int32_t s = 0; s <= kPairWindow; ++s) {
        if (s >= listed.stretchCount) {
            candidateRecords.insert(candidateRecords.end(), 8, -1);
            continue;
        }
        const ListedStretch& stretch = listed.stretches[static_cast<std::size_t>(s)];
        candidateRecords.push_back(stretch.pairs);
        pushStretch(stretch.ahead);
        candidateRecords.push_back(stretch.wipeSooner ? 1 : 0);
        if (stretch.wipeSooner) {
            pushStretch(stretch.afterWipe);
        } else {
            candidateRecords.insert(candidateRecords.end(), 3, -1);
        }
    }
}

bool ready() {
    return analysis[kStatus] == kAnalysisReady;
}

}  // namespace

}  // namespace skirmcast::web

using namespace skirmcast;
using namespace skirmcast::web;

// A buffer of at least `size` bytes (0 included) for the next request, or
// null when memory cannot grow that far.
SKIRMCAST_EXPORT(skirmcast_request_buffer) char* skirmcastRequestBuffer(std::uint32_t size) {
    if (requestBuffer == nullptr || requestCapacity < size) {
        const std::size_t capacity = std::max<std::size_t>(size, 64);
        char* grown = static_cast<char*>(std::realloc(requestBuffer, capacity));
        if (grown == nullptr) {
            return nullptr;
        }
        requestBuffer = grown;
        requestCapacity = capacity;
    }
    return requestBuffer;
}

// The whole program, as on the command line: returns the exit status, or -1
// for a request that does not hold together; the bytes the program wrote
// are at skirmcast_output and skirmcast_error.
SKIRMCAST_EXPORT(skirmcast_run) std::int32_t skirmcastRun(std::uint32_t requestBytes) {
    runOutput.bytes.clear();
    runError.bytes.clear();
    Request request;
    if (!readRequest(requestBytes, request)) {
        return -1;
    }
    RunEnvironment environment{request.input, runOutput, runError};
    return runProgram(argumentCount(request), request.argv.data(), environment);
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
// below. Returns the analysis record (kAnalysisLayout), or null for a
// request that does not hold together.
SKIRMCAST_EXPORT(skirmcast_analyze) const std::int32_t* skirmcastAnalyze(std::uint32_t requestBytes) {
    Request request;
    if (!readRequest(requestBytes, request)) {
        return nullptr;
    }
    std::fill(analysis.begin(), analysis.end(), 0);
    candidateRecords.clear();
    glanceRecord.clear();
    slipRecord.clear();
    slipBattles.clear();
    prepared = PreparedRun{};
    // Fresh storage for every analysis: the stages expect it zeroed.
    releaseStorage(storage, std::free);
    if (!acquireStorage(storage, std::calloc, std::free)) {
        analysis[kStatus] = kAnalysisOutOfMemory;
        return analysis.data();
    }
    prepared = prepareRun(argumentCount(request), request.argv.data(), request.input, storage);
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
    const std::int32_t count = found.count();
    const PredictionOptions& options = prepared.settings;
    analysis[kStatus] = kAnalysisReady;
    analysis[kSlotCount] = prepared.pattern->size;
    analysis[kCandidateCount] = count;
    analysis[kListedCount] = listedCount(options, count);
    analysis[kCutShort] = listingCutShort(options, count) ? 1 : 0;
    analysis[kTableRows] = statisticsRows(options, count);
    return analysis.data();
}

// The slots of the analysed pattern (bit 0 for A up to bit 3 for D); the
// analysis says how many.
SKIRMCAST_EXPORT(skirmcast_slots) const std::int32_t* skirmcastSlots() {
    return prepared.pattern ? prepared.pattern->slots : nullptr;
}

// The listed candidates number first + 1 onwards, at most `count` of them,
// exactly as the report lists them (kCandidateLayout). Returns how many
// records skirmcast_candidate_records holds.
SKIRMCAST_EXPORT(skirmcast_candidates) std::int32_t skirmcastCandidates(std::int32_t first, std::int32_t count) {
    candidateRecords.clear();
    if (!ready()) {
        return 0;
    }
    CandidateListing listing(prepared.settings, prepared.pattern->size, storage.pairCounts);
    listing.list(storage.scratch->prediction.candidates, first, count, pushCandidate);
    return static_cast<std::int32_t>(candidateRecords.size() / kCandidateFields);
}

SKIRMCAST_EXPORT(skirmcast_candidate_records) const std::int32_t* skirmcastCandidateRecords() {
    return candidateRecords.data();
}

// The glance over the analysed candidates (kGlanceLayout), or null unless
// the analysis is ready.
SKIRMCAST_EXPORT(skirmcast_glance) const std::int32_t* skirmcastGlance() {
    if (!ready()) {
        return nullptr;
    }
    const Glance glance =
        summarizeCandidates(storage.scratch->prediction.candidates, prepared.pattern->size, prepared.settings,
                            storage.scratch->prediction.glance);
    glanceRecord.clear();
    glanceRecord.insert(glanceRecord.end(), {glance.count, glance.sole ? 1 : 0, glance.soleInitial, glance.soleCurrent,
                                             glance.agree ? 1 : 0, glance.battles, glance.pairFrom, glance.stretchCount});
    for (std::int32_t t = 0; t < kGlanceBattles; ++t) {
        const auto at = static_cast<std::size_t>(t);
        if (t < glance.battles) {
            glanceRecord.push_back(glance.letters[at]);
            glanceRecord.insert(glanceRecord.end(), glance.next[at].begin(), glance.next[at].end());
        } else {
            glanceRecord.insert(glanceRecord.end(), 1 + kNormalFormations, -1);
        }
    }
    for (std::int32_t s = 0; s <= kPairWindow; ++s) {
        if (s >= glance.stretchCount) {
            glanceRecord.insert(glanceRecord.end(), 6, -1);
            continue;
        }
        const GlanceStretch& stretch = glance.stretches[static_cast<std::size_t>(s)];
        glanceRecord.insert(glanceRecord.end(), {stretch.pairs, stretch.ahead.min, stretch.ahead.max, stretch.wipeSooner,
                                                 stretch.afterWipe.min, stretch.afterWipe.max});
    }
    return glanceRecord.data();
}

// The slip finding over the analysed record (kSlipLayout), or null unless
// the analysis is ready and the record has a battle. Meant for a record
// that nothing fits; with candidates it names the positions one battle off
// besides them.
SKIRMCAST_EXPORT(skirmcast_slip) const std::int32_t* skirmcastSlip() {
    if (!ready() || prepared.pattern->size == 0) {
        return nullptr;
    }
    PredictionScratch& scratch = storage.scratch->prediction;
    findSlips(*prepared.pattern, scratch.slipWork, scratch.slip);
    const SlipFinding& finding = scratch.slip;
    slipBattles.clear();
    finding.battles.forEach([](std::int32_t battle) { slipBattles.push_back(battle + 1); });
    slipRecord.clear();
    slipRecord.insert(slipRecord.end(), {finding.mismatches, finding.positions, finding.groupTotal, finding.groupCount,
                                         static_cast<std::int32_t>(slipBattles.size())});
    for (std::int32_t g = 0; g < kMaxSlipGroups; ++g) {
        if (g >= finding.groupCount) {
            slipRecord.insert(slipRecord.end(), kSlipGroupFields, -1);
            continue;
        }
        const SlipGroup& group = finding.groups[static_cast<std::size_t>(g)];
        const bool pair = finding.mismatches == 2;
        slipRecord.insert(slipRecord.end(), {group.battles[0], pair ? group.battles[1] : -1, group.brought[0],
                                             pair ? group.brought[1] : -1, group.count, group.initial,
                                             reducedPosition(group.current)});
    }
    return slipRecord.data();
}

// The battles of the last slip finding (mismatches 1 only): ascending
// 1-based numbers of every battle that, left open, brings near fits in.
SKIRMCAST_EXPORT(skirmcast_slip_battles) const std::int32_t* skirmcastSlipBattles() {
    return slipBattles.data();
}

// The upcoming-battle statistics over every candidate, as the report's table
// shows them: returns the number of rows (0 when the report shows no
// table); the rows are at skirmcast_tally_normal (4 a row) and
// skirmcast_tally_fixed (2 a row). Asking again gives the same rows.
SKIRMCAST_EXPORT(skirmcast_tally) std::int32_t skirmcastTally() {
    if (!ready() || analysis[kTableRows] == 0) {
        return 0;
    }
    return tallyFound(predictionBuffers(storage), analysis[kTableRows], prepared.pattern->size).rows;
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

// The layouts of the records above, NUL-terminated, so that the page reads
// each field where the module writes it.
SKIRMCAST_EXPORT(skirmcast_analysis_layout) const char* skirmcastAnalysisLayout() {
    return kAnalysisLayout.data();
}
SKIRMCAST_EXPORT(skirmcast_candidate_layout) const char* skirmcastCandidateLayout() {
    return kCandidateLayout.data();
}
SKIRMCAST_EXPORT(skirmcast_glance_layout) const char* skirmcastGlanceLayout() {
    return kGlanceLayout.data();
}
SKIRMCAST_EXPORT(skirmcast_slip_layout) const char* skirmcastSlipLayout() {
    return kSlipLayout.data();
}

// The analysis statuses' names, comma-separated, in the order of their values.
SKIRMCAST_EXPORT(skirmcast_status_names) const char* skirmcastStatusNames() {
    return kStatusNames.data();
}
