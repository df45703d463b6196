// The WebAssembly module's entry points, built for this machine, from any
// bytes as a request: each is answered or refused, never a crash, and no
// request makes the module hold more memory than its own is capped at.
// A request the module reads is read as it is documented (web_api.cpp),
// and worked out again here: a whole run gives the bytes the program gives
// for the same arguments and input; an answer's record is laid out as its
// layout says, and its parts (the listed candidates, the statistics, the
// record's battles and part starts, the slip battles) hold together with
// it; every part is refused while no record is answered.
//
// Input: three header bytes, then the request.
//   flags   bit 0: the request is built from the bytes (else the bytes are
//           the request); bit 1: a whole run (else an answer); bit 2: the
//           call names more bytes than were written (the extra zero), bit
//           3: fewer (the extra cut off); bits 4-7: how many more or fewer.
//   first   the first candidate asked for, a signed byte (x 37)
//   count   how many, a signed byte
//   built   a byte: the number of arguments (0 to 7); for each a length
//           byte and its bytes (which may hold a NUL); the rest is the
//           record or the run's standard input.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <sanitizer/allocator_interface.h>
#include <string>
#include <string_view>
#include <vector>

#include "app/input.hpp"
#include "app/run.hpp"
#include "fuzz_support.hpp"
#include "text/writer.hpp"

// The module itself, in this target's own unit, so that every entry point
// is called as declared there. Its export attribute names a WebAssembly
// export and means nothing to this machine's compiler.
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wunknown-attributes"
#include "web/web_api.cpp"  // NOLINT(bugprone-suspicious-include)
#pragma clang diagnostic pop

namespace {

// The module's memory is capped at this (src/web/CMakeLists.txt): a request
// that would need more is refused as out of memory there.
constexpr std::int64_t kModuleMemory = std::int64_t{256} << 20;

// The bytes the heap holds, and the most it held during the request, by
// the sanitizer's hooks.
std::int64_t liveBytes = 0;
std::int64_t peakBytes = 0;

void onMalloc(const volatile void*, std::size_t size) {
    liveBytes += static_cast<std::int64_t>(size);
    peakBytes = std::max(peakBytes, liveBytes);
}

void onFree(const volatile void* pointer) {
    if (pointer != nullptr) {
        liveBytes -= static_cast<std::int64_t>(__sanitizer_get_allocated_size(const_cast<const void*>(pointer)));
    }
}

// A record's layout ("name:repeat:field,...;..."): where each section
// starts, how often it repeats, and its fields.
struct Layout {
    struct Section {
        std::size_t start = 0;
        std::int32_t repeat = 0;
        std::vector<std::string> fields;
    };
    std::map<std::string, Section> sections;
    std::size_t size = 0;

    explicit Layout(std::string_view text) {
        while (!text.empty()) {
            const std::size_t end = std::min(text.find(';'), text.size());
            const std::string_view piece = text.substr(0, end);
            const std::size_t colon = piece.find(':');
            const std::size_t second = piece.find(':', colon + 1);
            FUZZ_CHECK(colon != std::string_view::npos && second != std::string_view::npos && colon > 0);
            Section section;
            section.start = size;
            section.repeat = std::stoi(std::string(piece.substr(colon + 1, second - colon - 1)));
            FUZZ_CHECK(section.repeat >= 1);
            std::string_view fields = piece.substr(second + 1);
            while (true) {
                const std::size_t comma = std::min(fields.find(','), fields.size());
                FUZZ_CHECK(comma > 0);
                section.fields.emplace_back(fields.substr(0, comma));
                if (comma == fields.size()) {
                    break;
                }
                fields.remove_prefix(comma + 1);
            }
            size += static_cast<std::size_t>(section.repeat) * section.fields.size();
            FUZZ_CHECK(sections.emplace(std::string(piece.substr(0, colon)), section).second);
            text.remove_prefix(std::min(end + 1, text.size()));
        }
    }

    // The value of section.field in repetition `index` of a record.
    std::int32_t at(const std::int32_t* record, const std::string& section, const std::string& field,
                    std::int32_t index = 0) const {
        const auto found = sections.find(section);
        FUZZ_CHECK(found != sections.end() && index >= 0 && index < found->second.repeat);
        const auto& fields = found->second.fields;
        const auto f = std::find(fields.begin(), fields.end(), field);
        FUZZ_CHECK(f != fields.end());
        return record[found->second.start + static_cast<std::size_t>(index) * fields.size() +
                      static_cast<std::size_t>(f - fields.begin())];
    }

    // Whether repetition `index` of a section is all -1 (held nothing).
    bool empty(const std::int32_t* record, const std::string& section, std::int32_t index) const {
        const Section& s = sections.at(section);
        const std::int32_t* values = record + s.start + static_cast<std::size_t>(index) * s.fields.size();
        return std::all_of(values, values + s.fields.size(), [](std::int32_t v) { return v == -1; });
    }
};

// The request as documented, read apart from the module: the arguments
// (each up to a NUL it may hold) and the rest, or where reading stopped.
struct Decoded {
    bool read = false;
    std::int32_t stoppedAt = 0;
    std::vector<std::string> arguments;  // after the program's name
    std::string_view rest;
};

std::optional<std::uint32_t> numberAt(std::string_view bytes, std::size_t at) {
    if (at > bytes.size() || bytes.size() - at < 4) {
        return std::nullopt;
    }
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        value |= std::uint32_t{static_cast<unsigned char>(bytes[at + i])} << (8 * i);
    }
    return value;
}

Decoded decode(std::string_view bytes) {
    Decoded decoded;
    const auto count = numberAt(bytes, 0);
    // Every argument takes at least its four-byte length.
    if (!count || *count > (bytes.size() - 4) / 4) {
        return decoded;
    }
    std::size_t at = 4;
    for (std::uint32_t a = 0; a < *count; ++a) {
        const auto length = numberAt(bytes, at);
        if (!length || *length > bytes.size() - at - 4) {
            decoded.stoppedAt = static_cast<std::int32_t>(at);
            decoded.arguments.clear();
            return decoded;
        }
        const std::string_view argument = bytes.substr(at + 4, *length);
        decoded.arguments.emplace_back(argument.substr(0, argument.find('\0')));
        at += 4 + *length;
    }
    decoded.read = true;
    decoded.rest = bytes.substr(at);
    return decoded;
}

// The bytes of a request built from the input: `arguments`, then `rest`.
std::string encode(const std::vector<std::string_view>& arguments, std::string_view rest) {
    std::string bytes;
    const auto put = [&](std::uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            bytes.push_back(static_cast<char>(value >> (8 * i) & 0xFF));
        }
    };
    put(static_cast<std::uint32_t>(arguments.size()));
    for (const std::string_view argument : arguments) {
        put(static_cast<std::uint32_t>(argument.size()));
        bytes += argument;
    }
    bytes += rest;
    return bytes;
}

// The program run with these arguments on this input, as a command line.
struct Ran {
    int status = 0;
    std::string output;
    std::string error;
};

Ran runDirectly(const std::vector<std::string>& arguments, std::string_view input) {
    std::vector<const char*> argv{"skirmcast"};
    for (const std::string& argument : arguments) {
        argv.push_back(argument.c_str());
    }
    argv.push_back(nullptr);
    MemorySource source(input);
    StringSink out;
    StringSink err;
    RunEnvironment environment{source, out, err};
    Ran ran;
    ran.status = runProgram(static_cast<int>(argv.size() - 1), argv.data(), environment);
    ran.output = std::move(out.bytes);
    ran.error = std::move(err.bytes);
    return ran;
}

// Every part of an answer is refused.
void checkRefused() {
    FUZZ_CHECK(skirmcastCandidates(0, 1) == -1);
    FUZZ_CHECK(skirmcastTally() == -1);
    FUZZ_CHECK(skirmcastRecordSlots() == -1);
    FUZZ_CHECK(skirmcastPartStarts() == -1);
    FUZZ_CHECK(skirmcastSlipBattles() == -1);
}

// An answered record's parts hold together with its answer.
void checkParts(const Layout& layout, const std::int32_t* answer, std::int32_t first, std::int32_t count,
                std::size_t recordBytes) {
    const auto value = [&](const char* section, const char* field, std::int32_t index = 0) {
        return layout.at(answer, section, field, index);
    };
    const std::int32_t found = value("answer", "count");
    const std::int32_t listed = value("answer", "listedCount");
    const std::int32_t listLimit = value("options", "listLimit");
    const std::int32_t battles = value("record", "battles");
    const std::int32_t parts = value("record", "parts");
    const bool showSlips = value("answer", "showSlips") == 1;
    FUZZ_CHECK(found >= 0 && found <= kSequenceLength && listed == std::min(found, listLimit));
    FUZZ_CHECK(parts >= 1 && battles >= 0 && battles <= static_cast<std::int32_t>(recordBytes));
    FUZZ_CHECK(value("record", "sinceWipe") >= 0 && value("record", "sinceWipe") <= battles);
    const std::int32_t answered = value("record", "answeredBytes");
    const std::int32_t begin = value("record", "reportBegin");
    const std::int32_t end = value("record", "reportEnd");
    FUZZ_CHECK(answered >= 0 && static_cast<std::size_t>(answered) <= recordBytes);
    FUZZ_CHECK(begin >= 0 && begin <= end && end == answered);
    FUZZ_CHECK(showSlips == (found == 0 && battles > 0));

    // The repeated sections hold what the answer says they hold, and the
    // rest is all -1.
    const std::int32_t nextBattles = value("glance", "battles");
    const std::int32_t planCount = value("answer", "planCount");
    FUZZ_CHECK(nextBattles >= 0 && nextBattles <= kGlanceBattles && planCount >= 0 && planCount <= kPairWindow + 1);
    for (std::int32_t t = 0; t < kGlanceBattles; ++t) {
        FUZZ_CHECK(layout.empty(answer, "next", t) == (t >= nextBattles));
    }
    for (std::int32_t p = 0; p <= kPairWindow; ++p) {
        FUZZ_CHECK(layout.empty(answer, "plan", p) == (p >= planCount));
    }
    FUZZ_CHECK(layout.empty(answer, "slip", 0) == !showSlips);
    const std::int32_t groupCount = showSlips ? value("slip", "groupCount") : 0;
    FUZZ_CHECK(groupCount >= 0 && groupCount <= kMaxSlipGroups);
    for (std::int32_t g = 0; g < kMaxSlipGroups; ++g) {
        FUZZ_CHECK(layout.empty(answer, "groups", g) == (g >= groupCount));
    }

    // The candidates asked for, numbered on from `first`, as many as there
    // are below the list limit, at most what a call hands out.
    static const Layout candidateLayout(skirmcastCandidateLayout());
    const std::int32_t handed = skirmcastCandidates(first, count);
    const std::int64_t wanted = std::clamp(count, 0, kListedAtOnce);
    const std::int64_t expected =
        first < 0 ? 0 : std::max<std::int64_t>(0, std::min<std::int64_t>(first + wanted, listed) - first);
    FUZZ_CHECK(handed == expected);
    const std::int32_t* records = skirmcastCandidateRecords();
    for (std::int32_t c = 0; c < handed; ++c) {
        const std::int32_t* record = records + static_cast<std::size_t>(c) * candidateLayout.size;
        FUZZ_CHECK(candidateLayout.at(record, "candidate", "number") == first + c + 1);
        const std::int32_t initial = candidateLayout.at(record, "candidate", "initial");
        const std::int32_t current = candidateLayout.at(record, "candidate", "current");
        FUZZ_CHECK(initial >= 0 && initial < kSequenceLength && current >= 0 && current < kSequenceLength);
        const std::int32_t stretches = candidateLayout.at(record, "candidate", "stretchCount");
        FUZZ_CHECK(stretches >= 0 && stretches <= kPairWindow + 1);
        for (std::int32_t s = 0; s <= kPairWindow; ++s) {
            FUZZ_CHECK(candidateLayout.empty(record, "stretches", s) == (s >= stretches));
        }
    }

    // The statistics: every row counts every candidate once.
    const std::int32_t rows = skirmcastTally();
    FUZZ_CHECK(rows == value("answer", "statisticsRows"));
    for (std::int32_t r = 0; r < rows; ++r) {
        const std::int32_t* normal = skirmcastTallyNormal() + static_cast<std::size_t>(r) * 4;
        const std::int32_t* fixed = skirmcastTallyFixed() + static_cast<std::size_t>(r) * 2;
        FUZZ_CHECK(normal[0] + normal[1] + normal[2] + normal[3] == found && fixed[0] + fixed[1] == found);
    }

    // The record's battles, and where its parts begin: the first at 0, in
    // order, none past the last battle.
    FUZZ_CHECK(skirmcastRecordSlots() == battles);
    FUZZ_CHECK(skirmcastPartStarts() == parts);
    const std::int32_t* list = skirmcastList();
    FUZZ_CHECK(list[0] == 0);
    for (std::int32_t p = 1; p < parts; ++p) {
        FUZZ_CHECK(list[p] >= list[p - 1] && list[p] <= battles);
    }

    // The slip battles: ascending battle numbers, as many as the finding
    // says.
    const std::int32_t slipBattles = skirmcastSlipBattles();
    FUZZ_CHECK(slipBattles == (showSlips ? value("slip", "battleCount") : 0));
    for (std::int32_t b = 0; b < slipBattles; ++b) {
        FUZZ_CHECK(list[b] >= 1 && list[b] <= battles && (b == 0 || list[b] > list[b - 1]));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool hooked = __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree) != 0;
    FUZZ_CHECK(hooked);
    static const Layout answerLayout(skirmcastAnswerLayout());
    if (size < 3) {
        return 0;
    }
    const std::uint8_t flags = data[0];
    const std::int32_t first = static_cast<std::int8_t>(data[1]) * 37;
    const std::int32_t count = static_cast<std::int8_t>(data[2]);
    std::string_view body(reinterpret_cast<const char*>(data) + 3, size - 3);

    // The request's bytes: as they come, or built from arguments and a rest.
    std::string request;
    if ((flags & 1) != 0) {
        std::vector<std::string_view> arguments;
        const std::size_t wanted = body.empty() ? 0 : static_cast<unsigned char>(body[0]) % 8;
        body.remove_prefix(std::min<std::size_t>(1, body.size()));
        while (arguments.size() < wanted && !body.empty()) {
            const std::size_t length = std::min<std::size_t>(static_cast<unsigned char>(body[0]), body.size() - 1);
            arguments.push_back(body.substr(1, length));
            body.remove_prefix(1 + length);
        }
        request = encode(arguments, body);
    } else {
        request = std::string(body);
    }

    // Each input starts from a module that has answered nothing: a request
    // of no bytes is refused, and leaves no answer behind.
    FUZZ_CHECK(skirmcastRequestBuffer(0) != nullptr);
    FUZZ_CHECK(answerLayout.at(skirmcastAnswer(0), "answer", "status") == kBadRequest);
    checkRefused();

    peakBytes = liveBytes;
    const std::int64_t before = liveBytes;
    char* buffer = skirmcastRequestBuffer(static_cast<std::uint32_t>(request.size()));
    FUZZ_CHECK(buffer != nullptr);
    // Past the request, the buffer holds zeros, so that a call that names
    // more bytes reads the same whatever came before.
    std::memset(buffer, 0, requestCapacity);
    std::memcpy(buffer, request.data(), request.size());
    const std::size_t shift = flags >> 4;
    std::size_t named = request.size();
    if ((flags & 4) != 0) {
        named += shift;
    } else if ((flags & 8) != 0) {
        named -= std::min(shift, named);
    }
    // What the module can read: the bytes named, when the buffer holds them.
    const bool fits = named <= requestCapacity;
    const std::string seen = fits ? std::string(buffer, named) : std::string();
    const Decoded decoded = fits ? decode(seen) : Decoded{};

    if ((flags & 2) != 0) {
        const std::int32_t status = skirmcastRun(static_cast<std::uint32_t>(named));
        const std::string_view output(skirmcastOutput(), skirmcastOutputSize());
        const std::string_view error(skirmcastError(), skirmcastErrorSize());
        if (!decoded.read) {
            FUZZ_CHECK(status == -1 && output.empty() && error.empty());
        } else {
            FUZZ_CHECK(status >= 0);
            // A large report is left to the run target, which checks it.
            if (output.size() + error.size() <= (std::size_t{1} << 20)) {
                const Ran ran = runDirectly(decoded.arguments, decoded.rest);
                FUZZ_CHECK(status == ran.status && output == ran.output && error == ran.error);
            }
        }
        checkRefused();  // a run answers no record
    } else {
        const std::int32_t* answer = skirmcastAnswer(static_cast<std::uint32_t>(named));
        FUZZ_CHECK(answer != nullptr);
        const std::int32_t status = answerLayout.at(answer, "answer", "status");
        const std::int32_t errorIndex = answerLayout.at(answer, "answer", "errorIndex");
        FUZZ_CHECK(status >= 0 && status <= kBadRequest);
        if (!decoded.read) {
            // Named more bytes than the buffer holds, it stops at the buffer's end.
            const auto stoppedAt = fits ? decoded.stoppedAt
                                        : static_cast<std::int32_t>(std::min<std::size_t>(requestCapacity, INT32_MAX));
            FUZZ_CHECK(status == kBadRequest && errorIndex == stoppedAt);
        } else {
            FUZZ_CHECK(status != kBadRequest && status != static_cast<std::int32_t>(AnswerStatus::kOutOfMemory));
            FUZZ_CHECK((status == static_cast<std::int32_t>(AnswerStatus::kTooLong)) ==
                       (status != static_cast<std::int32_t>(AnswerStatus::kHelp) &&
                        decoded.rest.size() > static_cast<std::size_t>(kMaxRecordLength)));
            if (status == static_cast<std::int32_t>(AnswerStatus::kInvalid)) {
                FUZZ_CHECK(errorIndex >= 0 && static_cast<std::size_t>(errorIndex) <= decoded.rest.size());
            }
        }
        if (status == static_cast<std::int32_t>(AnswerStatus::kReady)) {
            checkParts(answerLayout, answer, first, count, decoded.rest.size());
        } else {
            checkRefused();
        }
    }
    FUZZ_CHECK(peakBytes - before <= kModuleMemory);
    return 0;
}
