// The entry points of the WebAssembly module behind the browser page. They
// only carry requests and results across the module's edge: every answer,
// and every rule of what is shown, comes from the stages the command-line
// program and the console companion run.
//
// A request is written into the module's request buffer: the number of
// arguments after the program name, then each argument as its length and
// its bytes, then the rest of the request (numbers as 32-bit little-endian).
// For a whole run the rest is standard input; for an answer it is the
// run's record, and the arguments are the options. An argument is one field
// whatever bytes it holds: a record can never turn into further arguments.
// As in a C argument vector, an argument ends at a NUL it may hold.
//
// Results stay in the module until the next request; the page reads them
// through the pointers handed out here, and must take its views of memory
// afresh after every call (memory may grow). Each record the module hands
// out is declared once, as a table (record_table.hpp) that both writes it
// and spells its layout, so that the page finds every field by name and
// notices a module that does not match it.
//
// Nothing here can trap for want of memory: every block is had through a
// checked allocation or lies in the module's static memory, and a failed
// allocation is answered as out of memory. The module's memory is capped
// (see CMakeLists.txt), so a request too large for it is refused too.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>

#include "app/command_line.hpp"
#include "app/run.hpp"
#include "predict/answer.hpp"
#include "predict/prediction.hpp"
#include "text/messages.hpp"
#include "web/record_table.hpp"

#define SKIRMCAST_EXPORT(name) extern "C" __attribute__((export_name(#name)))

namespace skirmcast::web {

namespace {

constexpr const char* kInvocationName = "skirmcast";

// A request that does not hold together: the answer's status past the
// core's own.
constexpr std::int32_t kBadRequest = 5;

// The names of the values the records hold, by kind, each list in the
// order of the values: "kind:name,name,...;kind:...".
constexpr std::string_view kNames =
    "status:ready,invalid,help,outOfMemory,tooLong,badRequest;"
    "origin:notGiven,given,noNumber,notANumber,outOfRange;"
    "statistics:shown,noCandidates,switchedOff";
static_assert(static_cast<std::int32_t>(AnswerStatus::kTooLong) + 1 == kBadRequest);
static_assert(static_cast<std::int32_t>(OptionOrigin::kOutOfRange) == 4);
static_assert(static_cast<std::int32_t>(StatisticsTable::kSwitchedOff) == 2);

// Candidate records handed out by one call; the page asks again for more.
constexpr std::int32_t kListedAtOnce = 128;
// The longest list a call hands out: a record's slots, its part starts
// (one more than its wipe-outs) or the slip finding's battles.
constexpr std::int32_t kListCapacity = kMaxRecordLength + 1;

// ---- The answer record ----------------------------------------------------

// What the answer record is written from: the answer and the record's
// battles as the core read them.
struct AnswerSource {
    const Answer* answer;
    const PatternSlot* slots;
};
using AnswerField = Field<AnswerSource>;

const Answer& of(const AnswerSource& source) {
    return *source.answer;
}

// status: AnswerStatus or kBadRequest; errorIndex: for invalid, the
// offending byte of the record; for badRequest, the request's byte at which
// reading stopped. statisticsTable: why the table is there or not.
constexpr AnswerField kHeadFields[] = {
    {"status", [](const AnswerSource& s, std::int32_t) { return recordValue(of(s).status); }},
    {"errorIndex", [](const AnswerSource& s, std::int32_t) { return of(s).errorIndex; }},
    {"count", [](const AnswerSource& s, std::int32_t) { return of(s).count; }},
    {"listedCount", [](const AnswerSource& s, std::int32_t) { return of(s).listedCount; }},
    {"cutShort", [](const AnswerSource& s, std::int32_t) { return recordValue(of(s).cutShort); }},
    {"statisticsRows", [](const AnswerSource& s, std::int32_t) { return of(s).statisticsRows; }},
    {"statisticsTable", [](const AnswerSource& s, std::int32_t) { return recordValue(of(s).statisticsTable); }},
    {"planCount", [](const AnswerSource& s, std::int32_t) { return of(s).planCount; }},
    {"showSlips", [](const AnswerSource& s, std::int32_t) { return recordValue(of(s).showSlips); }},
};

// The options as the command-line scan understood them, each with how it
// came about (an OptionOrigin).
constexpr AnswerField kOptionFields[] = {
    {"listLimit", [](const AnswerSource& s, std::int32_t) { return of(s).options.listLimit; }},
    {"listLimitOrigin", [](const AnswerSource& s, std::int32_t) { return recordValue(of(s).options.listLimitOrigin); }},
    {"forecastBattles", [](const AnswerSource& s, std::int32_t) { return of(s).options.forecastBattles; }},
    {"forecastBattlesOrigin",
     [](const AnswerSource& s, std::int32_t) { return recordValue(of(s).options.forecastBattlesOrigin); }},
    {"pairMinimum", [](const AnswerSource& s, std::int32_t) { return of(s).options.pairMinimum; }},
    {"pairMinimumOrigin",
     [](const AnswerSource& s, std::int32_t) { return recordValue(of(s).options.pairMinimumOrigin); }},
    {"pairForecast", [](const AnswerSource& s, std::int32_t) { return recordValue(of(s).options.showPairForecast); }},
};

// The record's shape (RecordShape): report* is the byte range the
// program's report can be run on.
constexpr AnswerField kRecordFields[] = {
    {"parts", [](const AnswerSource& s, std::int32_t) { return of(s).record.parts; }},
    {"battles", [](const AnswerSource& s, std::int32_t) { return of(s).record.battles; }},
    {"sinceWipe", [](const AnswerSource& s, std::int32_t) { return of(s).record.sinceWipe; }},
    {"groupOpen", [](const AnswerSource& s, std::int32_t) { return recordValue(of(s).record.groupOpen); }},
    {"openLetters", [](const AnswerSource& s, std::int32_t) { return of(s).record.openLetters; }},
    {"answeredBytes", [](const AnswerSource& s, std::int32_t) { return of(s).record.answeredBytes; }},
    {"reportBegin", [](const AnswerSource& s, std::int32_t) { return of(s).record.reportBegin; }},
    {"reportEnd", [](const AnswerSource& s, std::int32_t) { return of(s).record.reportEnd; }},
    {"reportSinceWipe", [](const AnswerSource& s, std::int32_t) { return recordValue(of(s).record.reportSinceWipe); }},
};

// The glance (Glance), its next battles below: letter 0..3 where every
// candidate brings it, else -1; the counts of A to D.
constexpr AnswerField kGlanceFields[] = {
    {"sole", [](const AnswerSource& s, std::int32_t) { return recordValue(of(s).glance.sole); }},
    {"soleInitial", [](const AnswerSource& s, std::int32_t) { return of(s).glance.soleInitial; }},
    {"soleCurrent", [](const AnswerSource& s, std::int32_t) { return of(s).glance.soleCurrent; }},
    {"agree", [](const AnswerSource& s, std::int32_t) { return recordValue(of(s).glance.agree); }},
    {"battles", [](const AnswerSource& s, std::int32_t) { return of(s).glance.battles; }},
    {"pairFrom", [](const AnswerSource& s, std::int32_t) { return of(s).glance.pairFrom; }},
};

constexpr AnswerField kNextFields[] = {
    {"letter", [](const AnswerSource& s, std::int32_t t) { return of(s).glance.letters[at(t)]; }},
    {"normalA", [](const AnswerSource& s, std::int32_t t) { return of(s).glance.next[at(t)][0]; }},
    {"normalB", [](const AnswerSource& s, std::int32_t t) { return of(s).glance.next[at(t)][1]; }},
    {"normalC", [](const AnswerSource& s, std::int32_t t) { return of(s).glance.next[at(t)][2]; }},
    {"normalD", [](const AnswerSource& s, std::int32_t t) { return of(s).glance.next[at(t)][3]; }},
};

constexpr AnswerField kStandingFields[] = {
    {"firstSplit", [](const AnswerSource& s, std::int32_t) { return of(s).standing.firstSplit; }},
    {"firstDifferingPairs", [](const AnswerSource& s, std::int32_t) { return of(s).standing.firstDifferingPairs; }},
};

// One planned stretch (PlannedStretch) per pair count shown. Positions and
// bits are -1 unless one candidate is left; the wipe-out alternative's
// range is 0 when no candidate's comes sooner.
constexpr AnswerField kPlanFields[] = {
    {"pairs", [](const AnswerSource& s, std::int32_t p) { return of(s).plan[at(p)].pairs; }},
    {"aheadMin", [](const AnswerSource& s, std::int32_t p) { return of(s).plan[at(p)].ahead.min; }},
    {"aheadMax", [](const AnswerSource& s, std::int32_t p) { return of(s).plan[at(p)].ahead.max; }},
    {"begins", [](const AnswerSource& s, std::int32_t p) { return recordValue(of(s).plan[at(p)].begins); }},
    {"underway", [](const AnswerSource& s, std::int32_t p) { return of(s).plan[at(p)].underway; }},
    {"position", [](const AnswerSource& s, std::int32_t p) { return of(s).plan[at(p)].position; }},
    {"bits", [](const AnswerSource& s, std::int32_t p) { return of(s).plan[at(p)].bits; }},
    {"wipeCandidates", [](const AnswerSource& s, std::int32_t p) { return of(s).plan[at(p)].wipeCandidates; }},
    {"wipeMin", [](const AnswerSource& s, std::int32_t p) { return of(s).plan[at(p)].afterWipe.min; }},
    {"wipeMax", [](const AnswerSource& s, std::int32_t p) { return of(s).plan[at(p)].afterWipe.max; }},
    {"wipePosition", [](const AnswerSource& s, std::int32_t p) { return of(s).plan[at(p)].wipePosition; }},
    {"wipeBits", [](const AnswerSource& s, std::int32_t p) { return of(s).plan[at(p)].wipeBits; }},
};

// The tap check (TapCheck); expected is a normal formation 0..3.
constexpr AnswerField kCheckFields[] = {
    {"applies", [](const AnswerSource& s, std::int32_t) { return recordValue(of(s).check.applies); }},
    {"battle", [](const AnswerSource& s, std::int32_t) { return of(s).check.battle; }},
    {"part", [](const AnswerSource& s, std::int32_t) { return of(s).check.part; }},
    {"inPart", [](const AnswerSource& s, std::int32_t) { return of(s).check.inPart; }},
    {"expected", [](const AnswerSource& s, std::int32_t) { return of(s).check.expected; }},
    {"matches", [](const AnswerSource& s, std::int32_t) { return recordValue(of(s).check.matches); }},
};

const SlipFinding& slipsOf(const AnswerSource& source) {
    return *of(source).slips;
}

// The slip finding (SlipFinding), all -1 unless showSlips; battleCount:
// the entries of skirmcast_slip_battles.
constexpr AnswerField kSlipFields[] = {
    {"mismatches", [](const AnswerSource& s, std::int32_t) { return slipsOf(s).mismatches; }},
    {"positions", [](const AnswerSource& s, std::int32_t) { return slipsOf(s).positions; }},
    {"fitting", [](const AnswerSource& s, std::int32_t) { return slipsOf(s).fitting; }},
    {"groupTotal", [](const AnswerSource& s, std::int32_t) { return slipsOf(s).groupTotal; }},
    {"groupCount", [](const AnswerSource& s, std::int32_t) { return slipsOf(s).groupCount; }},
    {"battleCount", [](const AnswerSource& s, std::int32_t) { return slipsOf(s).battles.count(); }},
};

// A slip group's differing battle (0 or 1), or -1 for a second one of a
// finding whose near fits differ in one battle.
std::int32_t groupBattle(const AnswerSource& source, std::int32_t g, std::size_t which,
                         std::int32_t (*read)(const AnswerSource&, const SlipGroup&, std::size_t)) {
    if (static_cast<std::int32_t>(which) >= slipsOf(source).mismatches) {
        return -1;
    }
    return read(source, slipsOf(source).groups[at(g)], which);
}

constexpr std::int32_t battleOf(const AnswerSource&, const SlipGroup& group, std::size_t which) {
    return group.battles[which];
}
constexpr std::int32_t partOf(const AnswerSource&, const SlipGroup& group, std::size_t which) {
    return group.parts[which];
}
constexpr std::int32_t inPartOf(const AnswerSource&, const SlipGroup& group, std::size_t which) {
    return group.inPart[which];
}
// The battle as the player entered it: the slot's formations (bit 0 A to
// bit 3 D; "." has every bit set, so it reads -1).
std::int32_t enteredOf(const AnswerSource& source, const SlipGroup& group, std::size_t which) {
    return source.slots[at(group.battles[which] - 1)];
}
constexpr std::int32_t broughtOf(const AnswerSource&, const SlipGroup& group, std::size_t which) {
    return group.brought[which];
}

// A group of near fits: how many, the first of them (positions reduced),
// and each differing battle (A, and B when two differ) among all battles,
// by part and battle in part as entered, what was entered and what the
// sequence brought there.
constexpr AnswerField kGroupFields[] = {
    {"count", [](const AnswerSource& s, std::int32_t g) { return slipsOf(s).groups[at(g)].count; }},
    {"initial", [](const AnswerSource& s, std::int32_t g) { return slipsOf(s).groups[at(g)].initial; }},
    {"current",
     [](const AnswerSource& s, std::int32_t g) { return reducedPosition(slipsOf(s).groups[at(g)].current); }},
    {"battleA", [](const AnswerSource& s, std::int32_t g) { return groupBattle(s, g, 0, battleOf); }},
    {"partA", [](const AnswerSource& s, std::int32_t g) { return groupBattle(s, g, 0, partOf); }},
    {"inPartA", [](const AnswerSource& s, std::int32_t g) { return groupBattle(s, g, 0, inPartOf); }},
    {"enteredA", [](const AnswerSource& s, std::int32_t g) { return groupBattle(s, g, 0, enteredOf); }},
    {"broughtA", [](const AnswerSource& s, std::int32_t g) { return groupBattle(s, g, 0, broughtOf); }},
    {"battleB", [](const AnswerSource& s, std::int32_t g) { return groupBattle(s, g, 1, battleOf); }},
    {"partB", [](const AnswerSource& s, std::int32_t g) { return groupBattle(s, g, 1, partOf); }},
    {"inPartB", [](const AnswerSource& s, std::int32_t g) { return groupBattle(s, g, 1, inPartOf); }},
    {"enteredB", [](const AnswerSource& s, std::int32_t g) { return groupBattle(s, g, 1, enteredOf); }},
    {"broughtB", [](const AnswerSource& s, std::int32_t g) { return groupBattle(s, g, 1, broughtOf); }},
};

constexpr RecordTable<AnswerSource, 10> kAnswerTable{{{
    {"answer", 1, kHeadFields},
    {"options", 1, kOptionFields},
    {"record", 1, kRecordFields},
    {"glance", 1, kGlanceFields},
    {"next", kGlanceBattles, kNextFields,
     [](const AnswerSource& s, std::int32_t t) { return t < of(s).glance.battles; }},
    {"standing", 1, kStandingFields},
    {"plan", kPairWindow + 1, kPlanFields, [](const AnswerSource& s, std::int32_t p) { return p < of(s).planCount; }},
    {"check", 1, kCheckFields},
    {"slip", 1, kSlipFields, [](const AnswerSource& s, std::int32_t) { return of(s).showSlips; }},
    {"groups", kMaxSlipGroups, kGroupFields,
     [](const AnswerSource& s, std::int32_t g) { return of(s).showSlips && g < slipsOf(s).groupCount; }},
}}};
constexpr auto kAnswerLayout = layoutText<kAnswerTable.layoutLength()>(kAnswerTable);

// ---- The candidate records --------------------------------------------------

// One listed candidate, as ListedCandidate holds it: positions reduced;
// the wipe-out fields -1 unless wipeSooner. Bits: bit q set when the draw
// at position + q brings B.
using CandidateField = Field<ListedCandidate>;

constexpr CandidateField kCandidateFields[] = {
    {"number", [](const ListedCandidate& c, std::int32_t) { return c.number; }},
    {"initial", [](const ListedCandidate& c, std::int32_t) { return c.initial; }},
    {"current", [](const ListedCandidate& c, std::int32_t) { return c.current; }},
    {"forecast", [](const ListedCandidate& c, std::int32_t) { return recordValue(c.forecast); }},
    {"stretchCount", [](const ListedCandidate& c, std::int32_t) { return c.stretchCount; }},
};

std::int32_t wipeOf(const ListedCandidate& candidate, std::int32_t s, std::int32_t ShownStretch::*member) {
    const ListedStretch& stretch = candidate.stretches[at(s)];
    return stretch.wipeSooner ? stretch.afterWipe.*member : -1;
}

constexpr CandidateField kStretchFields[] = {
    {"pairs", [](const ListedCandidate& c, std::int32_t s) { return c.stretches[at(s)].pairs; }},
    {"aheadDistance", [](const ListedCandidate& c, std::int32_t s) { return c.stretches[at(s)].ahead.distance; }},
    {"aheadPosition", [](const ListedCandidate& c, std::int32_t s) { return c.stretches[at(s)].ahead.position; }},
    {"aheadBits", [](const ListedCandidate& c, std::int32_t s) { return c.stretches[at(s)].ahead.bits; }},
    {"wipeSooner", [](const ListedCandidate& c, std::int32_t s) { return recordValue(c.stretches[at(s)].wipeSooner); }},
    {"wipeDistance", [](const ListedCandidate& c, std::int32_t s) { return wipeOf(c, s, &ShownStretch::distance); }},
    {"wipePosition", [](const ListedCandidate& c, std::int32_t s) { return wipeOf(c, s, &ShownStretch::position); }},
    {"wipeBits", [](const ListedCandidate& c, std::int32_t s) { return wipeOf(c, s, &ShownStretch::bits); }},
};

constexpr RecordTable<ListedCandidate, 2> kCandidateTable{{{
    {"candidate", 1, kCandidateFields},
    {"stretches", kPairWindow + 1, kStretchFields,
     [](const ListedCandidate& c, std::int32_t s) { return s < c.stretchCount; }},
}}};
constexpr auto kCandidateLayout = layoutText<kCandidateTable.layoutLength()>(kCandidateTable);
constexpr std::size_t kCandidateSize = kCandidateTable.size();

// ---- The limits ---------------------------------------------------------------

// What the page must know of the core before it asks: the longest record
// (in bytes), the most next battles the glance sums up, the most slip
// groups, the most candidate records a call hands out, and the options'
// defaults and largest values (the least is 0 for all).
struct Limits {};
using LimitField = Field<Limits>;

constexpr LimitField kLimitFields[] = {
    {"maxRecordLength", [](const Limits&, std::int32_t) { return kMaxRecordLength; }},
    {"glanceBattles", [](const Limits&, std::int32_t) { return kGlanceBattles; }},
    {"maxSlipGroups", [](const Limits&, std::int32_t) { return kMaxSlipGroups; }},
    {"listedAtOnce", [](const Limits&, std::int32_t) { return kListedAtOnce; }},
    {"listLimitDefault", [](const Limits&, std::int32_t) { return PredictionOptions::kDefaultListLimit; }},
    {"listLimitMax", [](const Limits&, std::int32_t) { return PredictionOptions::kMaxListLimit; }},
    {"forecastBattlesDefault", [](const Limits&, std::int32_t) { return PredictionOptions::kDefaultForecastBattles; }},
    {"forecastBattlesMax", [](const Limits&, std::int32_t) { return PredictionOptions::kMaxForecastBattles; }},
    {"pairMinimumDefault", [](const Limits&, std::int32_t) { return PredictionOptions::kDefaultPairMinimum; }},
    {"pairMinimumMax", [](const Limits&, std::int32_t) { return PredictionOptions::kMaxPairMinimum; }},
};

constexpr RecordTable<Limits, 1> kLimitTable{{{{"limits", 1, kLimitFields}}}};
constexpr auto kLimitLayout = layoutText<kLimitTable.layoutLength()>(kLimitTable);

// ---- Memory -------------------------------------------------------------------

// Fixed-size results live in static memory: they cannot fail.
std::int32_t answerValues[kAnswerTable.size()];
std::int32_t candidateRecords[kListedAtOnce * kCandidateSize];
std::int32_t limitRecord[kLimitTable.size()];
std::int32_t listBuffer[kListCapacity];

// The last answer, and whether its parts can be asked for.
Answer lastAnswer;
bool answered = false;

// The stages' storage, had once with the first answer and kept: the core's
// stages work in it again and again without it being cleared. A failed
// acquisition is tried again with the next answer.
WorkingStorage storage;
AnswerScratch* answerScratch = nullptr;

bool acquireAnswerStorage() {
    if (answerScratch != nullptr) {
        return true;
    }
    if (!acquireStorage(storage, std::calloc, std::free)) {
        return false;
    }
    void* block = std::calloc(1, sizeof(AnswerScratch));
    if (block == nullptr) {
        releaseStorage(storage, std::free);
        return false;
    }
    answerScratch = ::new (block) AnswerScratch;
    return true;
}

// A sink for a whole run's output that grows with checked allocations: a
// report too large for the memory left is a failed write, which the run
// reports as the program does, instead of a trap.
class GrowingSink final : public ByteSink {
public:
    bool write(const char* data, std::size_t size) override {
        if (size > capacity_ - used_ && !grow(size)) {
            return false;
        }
        std::memcpy(bytes_ + used_, data, size);
        used_ += size;
        return true;
    }
    void clear() { used_ = 0; }
    const char* data() const { return bytes_; }
    std::size_t size() const { return used_; }

private:
    bool grow(std::size_t more) {
        const std::size_t needed = used_ + more;
        if (needed < used_) {
            return false;
        }
        std::size_t capacity = std::max<std::size_t>(capacity_, 4096);
        while (capacity < needed) {
            capacity = capacity > SIZE_MAX / 2 ? needed : capacity * 2;
        }
        char* grown = static_cast<char*>(std::realloc(bytes_, capacity));
        if (grown == nullptr) {
            return false;
        }
        bytes_ = grown;
        capacity_ = capacity;
        return true;
    }

    char* bytes_ = nullptr;
    std::size_t used_ = 0;
    std::size_t capacity_ = 0;
};

GrowingSink runOutput;
GrowingSink runError;

// The request buffer: plain C allocation, so that a request too large for
// the memory left is refused with a null pointer instead of a trap.
char* requestBuffer = nullptr;
std::size_t requestCapacity = 0;

// ---- Requests -------------------------------------------------------------------

enum class ReadResult { kRead, kMalformed, kOutOfMemory };

// A request taken apart: each argument NUL-terminated in a block of its
// own, after the program's name in an argument vector.
class Request {
public:
    Request() = default;
    Request(const Request&) = delete;
    Request& operator=(const Request&) = delete;
    ~Request() {
        std::free(arguments_);
        std::free(argv_);
    }

    // Reads the first `size` bytes of the request buffer. On kMalformed,
    // stoppedAt is the byte at which reading stopped.
    ReadResult read(std::uint32_t size, std::int32_t& stoppedAt);

    int argc() const { return argc_; }
    const char* const* argv() const { return argv_; }
    std::string_view rest() const { return rest_; }

private:
    char* arguments_ = nullptr;
    const char** argv_ = nullptr;
    int argc_ = 0;
    std::string_view rest_;
};

bool readNumber(std::string_view bytes, std::size_t& offset, std::uint32_t& value) {
    if (bytes.size() - offset < sizeof value) {
        return false;
    }
    const auto byte = [&](std::size_t i) { return std::uint32_t{static_cast<unsigned char>(bytes[offset + i])}; };
    value = byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24;
    offset += sizeof value;
    return true;
}

ReadResult Request::read(std::uint32_t size, std::int32_t& stoppedAt) {
    stoppedAt = 0;
    if (size > requestCapacity) {
        stoppedAt = static_cast<std::int32_t>(std::min<std::size_t>(requestCapacity, INT32_MAX));
        return ReadResult::kMalformed;
    }
    const std::string_view bytes(requestBuffer, size);
    // First the fields are checked, so that nothing is allocated for a
    // request that does not hold together.
    std::size_t offset = 0;
    std::uint32_t count = 0;
    if (!readNumber(bytes, offset, count) || count > (bytes.size() - offset) / sizeof count) {
        return ReadResult::kMalformed;
    }
    std::size_t argumentBytes = 0;
    for (std::uint32_t a = 0; a < count; ++a) {
        std::uint32_t length = 0;
        const std::size_t field = offset;
        if (!readNumber(bytes, offset, length) || length > bytes.size() - offset) {
            stoppedAt = static_cast<std::int32_t>(field);
            return ReadResult::kMalformed;
        }
        offset += length;
        argumentBytes += length + 1;
    }
    // count is at most a quarter of the request's bytes, so neither block
    // can be larger than the request itself plus a little.
    arguments_ = static_cast<char*>(std::malloc(argumentBytes + 1));
    argv_ = static_cast<const char**>(std::malloc((std::size_t{count} + 2) * sizeof(const char*)));
    if (arguments_ == nullptr || argv_ == nullptr) {
        return ReadResult::kOutOfMemory;
    }
    argv_[0] = kInvocationName;
    offset = sizeof count;
    char* copy = arguments_;
    for (std::uint32_t a = 0; a < count; ++a) {
        std::uint32_t length = 0;
        readNumber(bytes, offset, length);
        std::memcpy(copy, bytes.data() + offset, length);
        copy[length] = '\0';
        argv_[a + 1] = copy;
        copy += length + 1;
        offset += length;
    }
    argv_[count + 1] = nullptr;
    argc_ = static_cast<int>(count + 1);
    rest_ = bytes.substr(offset);
    return ReadResult::kRead;
}

const std::int32_t* writeAnswer() {
    const AnswerSource source{&lastAnswer, answerScratch != nullptr ? answerScratch->slots.data() : nullptr};
    kAnswerTable.write(source, answerValues);
    return answerValues;
}

// The part calls' refusal: no record answered yet, or the last answer was
// not ready.
constexpr std::int32_t kRefused = -1;

// Copies values into the list buffer; returns how many.
template <typename Values>
std::int32_t toList(const Values& values, std::int32_t count) {
    for (std::int32_t i = 0; i < count; ++i) {
        listBuffer[i] = static_cast<std::int32_t>(values[at(i)]);
    }
    return count;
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

// The whole program, as on the command line (the rest of the request is
// standard input): returns the exit status; -1 for a request that does not
// hold together, -2 when there is no memory to take it apart. The bytes
// the program wrote are at skirmcast_output and skirmcast_error.
SKIRMCAST_EXPORT(skirmcast_run) std::int32_t skirmcastRun(std::uint32_t requestBytes) {
    runOutput.clear();
    runError.clear();
    Request request;
    std::int32_t stoppedAt = 0;
    switch (request.read(requestBytes, stoppedAt)) {
        case ReadResult::kMalformed: return -1;
        case ReadResult::kOutOfMemory: return -2;
        case ReadResult::kRead: break;
    }
    MemorySource input(request.rest());
    RunEnvironment environment{input, runOutput, runError};
    return runProgram(request.argc(), request.argv(), environment);
}

SKIRMCAST_EXPORT(skirmcast_output) const char* skirmcastOutput() {
    return runOutput.data();
}
SKIRMCAST_EXPORT(skirmcast_output_size) std::uint32_t skirmcastOutputSize() {
    return static_cast<std::uint32_t>(runOutput.size());
}
SKIRMCAST_EXPORT(skirmcast_error) const char* skirmcastError() {
    return runError.data();
}
SKIRMCAST_EXPORT(skirmcast_error_size) std::uint32_t skirmcastErrorSize() {
    return static_cast<std::uint32_t>(runError.size());
}

// The structured answer for a run's record (the rest of the request: the
// pattern language with "/" for each wipe-out, a group still open at the
// end allowed) under the options (the arguments, scanned as the command
// line scans them; a pattern among them is not read). Returns the answer
// record (skirmcast_answer_layout), never null: a request that does not
// hold together, or no memory for the stages, is its status.
SKIRMCAST_EXPORT(skirmcast_answer) const std::int32_t* skirmcastAnswer(std::uint32_t requestBytes) {
    answered = false;
    lastAnswer = Answer{};
    Request request;
    switch (request.read(requestBytes, lastAnswer.errorIndex)) {
        case ReadResult::kMalformed:
            lastAnswer.status = static_cast<AnswerStatus>(kBadRequest);
            return writeAnswer();
        case ReadResult::kOutOfMemory:
            lastAnswer.status = AnswerStatus::kOutOfMemory;
            return writeAnswer();
        case ReadResult::kRead:
            break;
    }
    if (!acquireAnswerStorage()) {
        lastAnswer.status = AnswerStatus::kOutOfMemory;
        return writeAnswer();
    }
    Settings settings;
    storage.patternText[0] = '\0';
    scanCommandLine(request.argc(), request.argv(), settings, storage.patternText);
    if (settings.showHelp || settings.showVersion) {
        lastAnswer.status = AnswerStatus::kHelp;
        lastAnswer.options = settings;
        return writeAnswer();
    }
    answerRecord(request.rest(), settings, predictionBuffers(storage), *answerScratch, lastAnswer);
    answered = lastAnswer.status == AnswerStatus::kReady;
    return writeAnswer();
}

// The listed candidates of the last answer, number first + 1 onwards, at
// most `count` and at most kListedAtOnce of them, exactly as the report
// lists them (skirmcast_candidate_layout), at skirmcast_candidate_records.
// Returns how many; -1 when no record is answered.
SKIRMCAST_EXPORT(skirmcast_candidates) std::int32_t skirmcastCandidates(std::int32_t first, std::int32_t count) {
    if (!answered) {
        return kRefused;
    }
    std::int32_t listed = 0;
    CandidateListing listing(lastAnswer.options, lastAnswer.record.sinceWipe, storage.pairCounts);
    listing.list(storage.scratch->prediction.candidates, first, std::clamp(count, 0, kListedAtOnce),
                 [&listed](const ListedCandidate& candidate) {
                     kCandidateTable.write(candidate, candidateRecords + at(listed) * kCandidateSize);
                     ++listed;
                 });
    return listed;
}

SKIRMCAST_EXPORT(skirmcast_candidate_records) const std::int32_t* skirmcastCandidateRecords() {
    return candidateRecords;
}

// The upcoming-battle statistics of the last answer, as the report's table
// shows them: returns the number of rows (answer.statisticsRows), -1 when
// no record is answered; the rows are at skirmcast_tally_normal (4 a row)
// and skirmcast_tally_fixed (2 a row). Asking again gives the same rows.
SKIRMCAST_EXPORT(skirmcast_tally) std::int32_t skirmcastTally() {
    if (!answered) {
        return kRefused;
    }
    if (lastAnswer.statisticsRows == 0) {
        return 0;
    }
    return tallyFound(predictionBuffers(storage), lastAnswer.statisticsRows, lastAnswer.record.sinceWipe).rows;
}

SKIRMCAST_EXPORT(skirmcast_tally_normal) const std::int32_t* skirmcastTallyNormal() {
    return storage.normalTally;
}
SKIRMCAST_EXPORT(skirmcast_tally_fixed) const std::int32_t* skirmcastTallyFixed() {
    return storage.fixedTally;
}

// The lists of the last answer, each written to skirmcast_list; each
// returns its length, or -1 when no record is answered.

// The record's battles as read, part after part: each battle's formations
// (bit 0 A to bit 3 D; "." has every bit set, so it reads -1).
SKIRMCAST_EXPORT(skirmcast_record_slots) std::int32_t skirmcastRecordSlots() {
    return answered ? toList(answerScratch->slots, lastAnswer.record.battles) : kRefused;
}

// Where each part of the record begins: the index of its first battle
// among all battles (the first part's is 0).
SKIRMCAST_EXPORT(skirmcast_part_starts) std::int32_t skirmcastPartStarts() {
    return answered ? toList(answerScratch->partStarts, lastAnswer.record.parts) : kRefused;
}

// The battles of the slip finding (mismatches 1 only): the ascending
// 1-based numbers, among all battles, of every battle that, left open,
// brings near fits in. None unless the answer shows slips.
SKIRMCAST_EXPORT(skirmcast_slip_battles) std::int32_t skirmcastSlipBattles() {
    if (!answered) {
        return kRefused;
    }
    std::int32_t count = 0;
    if (lastAnswer.showSlips) {
        lastAnswer.slips->battles.forEach([&count](std::int32_t battle) { listBuffer[count++] = battle + 1; });
    }
    return count;
}

SKIRMCAST_EXPORT(skirmcast_list) const std::int32_t* skirmcastList() {
    return listBuffer;
}

// The program's version, NUL-terminated.
SKIRMCAST_EXPORT(skirmcast_version) const char* skirmcastVersion() {
    return text::kVersion.data();
}

// The limits record (skirmcast_limits_layout).
SKIRMCAST_EXPORT(skirmcast_limits) const std::int32_t* skirmcastLimits() {
    kLimitTable.write(Limits{}, limitRecord);
    return limitRecord;
}

// The layouts of the records above and the names of the values they hold,
// NUL-terminated.
SKIRMCAST_EXPORT(skirmcast_answer_layout) const char* skirmcastAnswerLayout() {
    return kAnswerLayout.data();
}
SKIRMCAST_EXPORT(skirmcast_candidate_layout) const char* skirmcastCandidateLayout() {
    return kCandidateLayout.data();
}
SKIRMCAST_EXPORT(skirmcast_limits_layout) const char* skirmcastLimitsLayout() {
    return kLimitLayout.data();
}
SKIRMCAST_EXPORT(skirmcast_names) const char* skirmcastNames() {
    return kNames.data();
}
