// A whole run in-process from arbitrary arguments and standard input, with
// the invariants every report must keep.
//
// Input: the first byte gives the number of arguments (0 to 5), which follow
// NUL-terminated; the rest is standard input.
#include <charconv>

#include "app/command_line.hpp"
#include "app/input.hpp"
#include "app/run.hpp"
#include "fuzz_support.hpp"
#include "text/messages.hpp"

using namespace skirmcast;

namespace {

// Splits into lines without their '\n'; every line, the last one too, must be ended or the check
// fails. For example, "a\nb\n" gives {"a", "b"}, and empty bytes give no lines.
std::vector<std::string_view> linesOf(std::string_view bytes) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        FUZZ_CHECK(end != std::string_view::npos);  // every line is ended
        lines.push_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

bool startsWith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

// Skips leading spaces and reads a decimal int32, ignoring whatever follows it; the check fails
// unless digits start there. For example, "  12 of" gives 12.
std::int32_t numberAt(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ') {
        ++i;
    }
    std::int32_t value = -1;
    const auto [end, ec] = std::from_chars(s.data() + i, s.data() + s.size(), value);
    FUZZ_CHECK(ec == std::errc());
    (void)end;
    return value;
}

// Every shown position is four upper-case hexadecimal digits and "h".
void checkPositions(std::string_view out) {
    const std::string_view label = "\227\220\220\224\210\312\222u: ";  // 乱数位置:
    // Each occurrence of the label is checked, and the search goes on one byte past the last one;
    // the five bytes after a label must all be there.
    for (std::size_t at = out.find(label); at != std::string_view::npos; at = out.find(label, at + 1)) {
        const std::string_view hex = out.substr(at + label.size(), 5);
        FUZZ_CHECK(hex.size() == 5 && hex[4] == 'h');
        for (int i = 0; i < 4; ++i) {
            const char c = hex[static_cast<std::size_t>(i)];
            FUZZ_CHECK((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'));
        }
    }
}

void checkReport(std::string_view out, const Settings& settings, const PatternSlot* slots, std::int32_t size) {
    FUZZ_CHECK(startsWith(out, text::kEchoHeading));
    // The echo block ends at the first blank line after the heading; everything after that blank
    // line is split into lines below.
    const std::size_t echoEnd = out.find("\n\n", text::kEchoHeading.size());
    FUZZ_CHECK(echoEnd != std::string_view::npos);
    fuzzing::checkEcho(slots, size, out.substr(text::kEchoHeading.size(), echoEnd - text::kEchoHeading.size()));
    checkPositions(out);

    const auto lines = linesOf(out.substr(echoEnd + 2));
    std::int32_t candidateLines = 0;
    std::int32_t count = -1;
    bool overLimit = false;
    std::size_t i = 0;
    // Lines before the count may be candidate lines numbered 1, 2, 3 in order, or the over-limit
    // line, which names the list limit. Any other line is allowed only with showPairForecast set.
    // The loop stops just after the count line.
    for (; i < lines.size() && count < 0; ++i) {
        if (startsWith(lines[i], text::kCandidateNumber)) {
            ++candidateLines;
            FUZZ_CHECK(numberAt(lines[i].substr(text::kCandidateNumber.size())) == candidateLines);
        } else if (startsWith(lines[i], text::kOverLimitPrefix)) {
            overLimit = true;
            FUZZ_CHECK(numberAt(lines[i].substr(text::kOverLimitPrefix.size())) == settings.listLimit);
        } else if (startsWith(lines[i], text::kCountPrefix)) {
            count = numberAt(lines[i].substr(text::kCountPrefix.size()));
        } else {
            FUZZ_CHECK(settings.showPairForecast);
        }
    }
    // A missing count line leaves count at -1 and fails here.
    FUZZ_CHECK(count >= 0 && count <= 65536);
    // For count 7 and listLimit 5 there are 5 candidate lines and an over-limit line; with
    // listLimit 0 there are none of either.
    FUZZ_CHECK(candidateLines == std::min(count, settings.listLimit));
    FUZZ_CHECK(overLimit == (count > settings.listLimit && settings.listLimit > 0));

    // With nothing to forecast, the count line must be the last line.
    if (count == 0 || settings.forecastBattles == 0) {
        FUZZ_CHECK(i == lines.size());
        return;
    }
    // An empty line, the heading, the header, then one row per battle.
    FUZZ_CHECK(lines.size() - i == static_cast<std::size_t>(settings.forecastBattles) + 3);
    // Each row carries its number, 1 upward, after the row prefix. Six numbers follow the suffix,
    // split by spaces or commas with nothing left over. The first four and the last two each sum
    // to count: for count 10, for example 3,2,4,1 and 6,4.
    for (std::size_t t = 0; t < static_cast<std::size_t>(settings.forecastBattles); ++t) {
        const std::string_view row = lines[i + 3 + t];
        const std::size_t at = row.find(text::kTableRowSuffix);
        FUZZ_CHECK(at != std::string_view::npos);
        FUZZ_CHECK(numberAt(row.substr(text::kTableRowPrefix.size())) == static_cast<std::int32_t>(t + 1));
        std::string_view rest = row.substr(at + text::kTableRowSuffix.size());
        std::int32_t values[6];
        for (auto& v : values) {
            while (!rest.empty() && (rest[0] == ' ' || rest[0] == ',')) {
                rest.remove_prefix(1);
            }
            v = numberAt(rest);
            while (!rest.empty() && rest[0] >= '0' && rest[0] <= '9') {
                rest.remove_prefix(1);
            }
        }
        FUZZ_CHECK(rest.empty());
        FUZZ_CHECK(values[0] + values[1] + values[2] + values[3] == count);
        FUZZ_CHECK(values[4] + values[5] == count);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // An empty input has no argument-count byte and is skipped.
    if (size == 0) {
        return 0;
    }
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    // The first byte modulo 6 gives 0 to 5 arguments after the program name; for example, byte 13
    // asks for 1.
    const std::size_t wanted = data[0] % 6;
    std::size_t at = 0;
    std::vector<std::string> strings{"skirmcast"};
    // Each argument must be NUL-terminated; if a terminator is missing, fewer arguments are taken
    // and the unterminated rest becomes standard input.
    while (strings.size() <= wanted) {
        const std::size_t end = bytes.find('\0', at);
        if (end == std::string_view::npos) {
            break;
        }
        strings.emplace_back(bytes.substr(at, end - at));
        at = end + 1;
    }
    const std::string_view input = bytes.substr(at);
    std::vector<const char*> argv;
    for (const auto& s : strings) {
        argv.push_back(s.c_str());
    }
    const int argc = static_cast<int>(argv.size());
    // argv ends with a null pointer as main's does; argc was taken before it, so the null pointer
    // is not counted.
    argv.push_back(nullptr);

    MemorySource source(input);
    StringSink out;
    StringSink err;
    RunEnvironment environment{source, out, err};
    const int status = runProgram(argc, argv.data(), environment);

    // What the run should have seen, worked out again from its parts.
    Settings settings;
    std::vector<char> text(kMaxPatternLength + 1, '\0');
    // The same argv is scanned again to learn the settings and the pattern text. The buffer is one
    // longer than kMaxPatternLength and zero-filled, so the text is always NUL-terminated.
    scanCommandLine(argc, argv.data(), settings, text.data());
    // A version request prints exactly the version line, and a help request starts with the
    // banner; both exit 0 with nothing on standard error.
    if (settings.showVersion) {
        FUZZ_CHECK(status == 0 && err.bytes.empty() && out.bytes == std::string_view(text::kVersionLine));
        return 0;
    }
    if (settings.showHelp) {
        FUZZ_CHECK(status == 0 && err.bytes.empty() && startsWith(out.bytes, text::kHelpBanner));
        return 0;
    }
    // With no pattern in the arguments, the pattern is read from standard input, through a fresh
    // source over the same bytes, since the run has read from its own source.
    if (text[0] == '\0') {
        MemorySource again(input);
        readPatternLine(again, text.data());
    }
    const std::string_view patternText(text.data());
    std::vector<PatternSlot> slots(patternText.size() + 1, 0);
    PatternError error;
    const auto pattern = parsePattern(patternText, slots.data(), error);
    // A pattern that fails to parse means status 1 and nothing on standard output; standard error
    // must end with the caret line.
    if (!pattern) {
        FUZZ_CHECK(status == 1 && out.bytes.empty());
        fuzzing::checkCaret(patternText, error.index);
        const std::string caret = std::string(static_cast<std::size_t>(error.index), ' ') + "^\n";
        FUZZ_CHECK(err.bytes.size() >= caret.size() &&
                   err.bytes.compare(err.bytes.size() - caret.size(), caret.size(), caret) == 0);
        return 0;
    }
    // A parsed pattern means status 0 and nothing on standard error, with the whole report
    // checked.
    FUZZ_CHECK(status == 0 && err.bytes.empty());
    checkReport(out.bytes, settings, slots.data(), pattern->size);
    return 0;
}
