/*
 * Drives the command-line layer through table tests: parseNumber alone, then scanCommandLine via
 * the scan helper, which hands it a fake argv and reads back the filled Settings and the pattern
 * text. Three tables replay many of the same argument lists to check the values, the origin
 * recorded for each numeric option, and the separate --version flag. The last test checks that an
 * over-long pattern is cut. Each failure message shows the arguments in brackets, so an empty
 * argument appears as [].
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_line.hpp"
#include "model/encounter_pattern.hpp"

namespace skirmcast {
namespace {

// The rows show the accepted form: optional leading whitespace, one optional sign, then decimal
// digits up to the very end. Values past the 32-bit range clamp to the nearest limit instead of
// wrapping, so 4294967296 gives 2147483647. An empty text yields 0 rather than nullopt, while a
// lone space or sign does not.
TEST(ParseNumber, ReadsLikeStrtolAndNeedsTheWholeText) {
    const struct {
        const char* text;
        std::optional<std::int32_t> value;
    } cases[] = {
        {"", 0},
        {"0", 0},
        {"42", 42},
        {"+7", 7},
        {"-5", -5},
        {" \t\n\v\f\r12", 12},
        {"007", 7},
        {"65536", 65536},
        {"2147483647", 2147483647},
        {"2147483648", 2147483647},
        {"99999999999999999999999", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"-2147483649", -2147483647 - 1},
        {"-99999999999999999999999", -2147483647 - 1},
        {"4294967296", 2147483647},  // would wrap to 0 in 32 bits
        {" ", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {"5x", std::nullopt},
        {"5 ", std::nullopt},
        {"x5", std::nullopt},
        {"0x10", std::nullopt},
        {"1e3", std::nullopt},
        {"- 5", std::nullopt},
        {"+-5", std::nullopt},
        {"\xEF\xBC\x95", std::nullopt},  // a full-width digit is no digit
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parseNumber(c.text), c.value) << '"' << c.text << '"';
    }
}

struct Scan {
    Settings settings;
    std::string pattern;
};

// Puts a program name in slot zero, as a real process would, so the arguments start at index one;
// the pointers stay valid because args lives until the function returns.
Scan scan(std::vector<std::string> args) {
    std::vector<const char*> argv{"skirmcast"};
    for (const auto& a : args) {
        argv.push_back(a.c_str());
    }
    // Zero-filled with one byte more than the longest pattern, so the text read back as a C string
    // ends at a zero byte even when the pattern reaches the limit.
    std::vector<char> text(kMaxPatternLength + 1, '\0');
    Scan result;
    scanCommandLine(static_cast<int>(argv.size()), argv.data(), result.settings, text.data());
    result.pattern = text.data();
    return result;
}

// Defaults are 100 for -m, 10 for -b and 3 for -a, and a rejected number leaves the default in
// place. Letters ignore case and may share one argument. A number may follow its letter directly
// (-m0) or stand as the next argument, as -am 4 gives 4 to m. Only the first nonempty argument
// other than a lone dash becomes the pattern, and later ones are dropped. Bounds differ per
// option: -b takes 65536 but not 65537, and -a takes 6 but not 7.
TEST(ScanCommandLine, OptionsAndTheirNumbers) {
    const struct {
        std::vector<std::string> args;
        std::int32_t listLimit, forecastBattles, pairMinimum;
        bool pairForecast, help;
        std::string pattern;
    } cases[] = {
        {{}, 100, 10, 3, false, false, ""},
        {{"-m", "3", "-a", "aabac.[bc]a"}, 3, 10, 3, true, false, "aabac.[bc]a"},
        {{"-m"}, 100, 10, 3, false, false, ""},
        {{"-m", "0"}, 0, 10, 3, false, false, ""},
        {{"-m0"}, 0, 10, 3, false, false, ""},
        {{"-b", "-a"}, 100, 10, 3, true, false, ""},
        {{"-m", "-5"}, 100, 10, 3, false, false, ""},
        {{"-a7"}, 100, 10, 3, true, false, ""},
        {{"-a0"}, 100, 10, 0, true, false, ""},
        {{"-a", "6", "AB"}, 100, 10, 6, true, false, "AB"},
        {{"-a", "AB"}, 100, 10, 3, true, false, "AB"},
        {{"-m5x"}, 100, 10, 3, false, false, ""},
        {{"-hm5"}, 5, 10, 3, false, true, ""},
        {{"-am", "4"}, 4, 10, 3, true, false, ""},
        {{"-M20"}, 20, 10, 3, false, false, ""},
        {{"-H"}, 100, 10, 3, false, true, ""},
        {{"-ABC"}, 100, 10, 3, true, false, ""},
        {{"-m", ""}, 0, 10, 3, false, false, ""},
        {{"-m", "", "AB"}, 0, 10, 3, false, false, "AB"},
        {{"-b", "65536"}, 100, 65536, 3, false, false, ""},
        {{"-b", "65537"}, 100, 10, 3, false, false, ""},
        {{"-m", "65536"}, 65536, 10, 3, false, false, ""},
        {{"-m", "2147483648"}, 100, 10, 3, false, false, ""},
        {{"-m", "4294967296"}, 100, 10, 3, false, false, ""},
        {{"-m", "7", "-m", "x"}, 100, 10, 3, false, false, "x"},
        {{"-m", " 7"}, 7, 10, 3, false, false, ""},
        {{"AB", "CD"}, 100, 10, 3, false, false, "AB"},
        {{"", "CD"}, 100, 10, 3, false, false, "CD"},
        {{"-", "AB"}, 100, 10, 3, false, false, "AB"},
        {{"-m", "AB", "CD"}, 100, 10, 3, false, false, "AB"},
        {{"-xyz9", "AB"}, 100, 10, 3, false, false, "AB"},
        {{"-\xC1m2"}, 2, 10, 3, false, false, ""},
        {{"-m2", "5"}, 2, 10, 3, false, false, "5"},
        {{"-b3a"}, 100, 10, 3, true, false, ""},
        {{"-b3a", "1"}, 100, 10, 1, true, false, ""},
        // The companion's switch holds no option letter: a one-shot run
        // reads it as nothing at all, wherever it stands.
        {{"--live"}, 100, 10, 3, false, false, ""},
        {{"--LIVE", "AB"}, 100, 10, 3, false, false, "AB"},
        {{"-m", "3", "--live", "-a", "AB"}, 3, 10, 3, true, false, "AB"},
        {{"-b", "--live", "AB"}, 100, 10, 3, false, false, "AB"},
    };
    // A dash argument holding a digit is taken as the number, so -m -5 ends out of range instead
    // of being read as options. An empty argument is taken too and counts as 0. As -b3a shows, a
    // rejected attached number does not stop the letter after it.
    for (const auto& c : cases) {
        std::string shown;
        for (const auto& a : c.args) {
            shown += "[" + a + "]";
        }
        Scan s = scan(c.args);
        EXPECT_EQ(s.settings.listLimit, c.listLimit) << shown;
        EXPECT_EQ(s.settings.forecastBattles, c.forecastBattles) << shown;
        EXPECT_EQ(s.settings.pairMinimum, c.pairMinimum) << shown;
        EXPECT_EQ(s.settings.showPairForecast, c.pairForecast) << shown;
        EXPECT_EQ(s.settings.showHelp, c.help) << shown;
        EXPECT_EQ(s.pattern, c.pattern) << shown;
    }
}

// A letter followed by an argument with no digit gives kNoNumber. A taken text that fails
// parseNumber gives kNotANumber, and a parsed value past the bounds gives kOutOfRange. Only the
// last occurrence of a letter counts, so -m 7 -m x ends as kNoNumber with the default back in
// place.
TEST(ScanCommandLine, HowEachOptionCameAbout) {
    // The same edge cases: the origin says why a value is what it is, so
    // that a view need not scan the options again. A text without a digit
    // that is not taken as the number is another argument or more letters.
    constexpr OptionOrigin kNot = OptionOrigin::kNotGiven, kGiven = OptionOrigin::kGiven,
                           kNoNumber = OptionOrigin::kNoNumber, kNaN = OptionOrigin::kNotANumber,
                           kRange = OptionOrigin::kOutOfRange;
    const struct {
        std::vector<std::string> args;
        OptionOrigin m, b, a;
    } cases[] = {
        {{}, kNot, kNot, kNot},
        {{"-m", "3", "-a", "aabac.[bc]a"}, kGiven, kNot, kNoNumber},
        {{"-m"}, kNoNumber, kNot, kNot},
        {{"-m", "0"}, kGiven, kNot, kNot},
        {{"-m", ""}, kGiven, kNot, kNot},
        {{"-m", " 7"}, kGiven, kNot, kNot},
        {{"-M20"}, kGiven, kNot, kNot},
        {{"-b", "-a"}, kNot, kNoNumber, kNoNumber},
        {{"-m", "-5"}, kRange, kNot, kNot},
        {{"-a7"}, kNot, kNot, kRange},
        {{"-a0"}, kNot, kNot, kGiven},
        {{"-a", "6", "AB"}, kNot, kNot, kGiven},
        {{"-m5x"}, kNaN, kNot, kNot},
        {{"-m", "0x10"}, kNaN, kNot, kNot},
        {{"-hm5"}, kGiven, kNot, kNot},
        {{"-am", "4"}, kGiven, kNot, kNoNumber},
        {{"-ABC"}, kNot, kNoNumber, kNoNumber},
        {{"-b", "65536"}, kNot, kGiven, kNot},
        {{"-b", "65537"}, kNot, kRange, kNot},
        {{"-m", "2147483648"}, kRange, kNot, kNot},
        {{"-m", "7", "-m", "x"}, kNoNumber, kNot, kNot},
        {{"-m", "x", "-m", "7"}, kGiven, kNot, kNot},
        {{"-m", "5x", "-m"}, kNoNumber, kNot, kNot},
        {{"-b3a"}, kNot, kNaN, kNoNumber},
        {{"-b3a", "1"}, kNot, kNaN, kGiven},
        {{"-m2", "5"}, kGiven, kNot, kNot},
    };
    for (const auto& c : cases) {
        std::string shown;
        for (const auto& a : c.args) {
            shown += "[" + a + "]";
        }
        const Scan s = scan(c.args);
        EXPECT_EQ(s.settings.listLimitOrigin, c.m) << shown;
        EXPECT_EQ(s.settings.forecastBattlesOrigin, c.b) << shown;
        EXPECT_EQ(s.settings.pairMinimumOrigin, c.a) << shown;
        // A default is taken exactly when the origin says so.
        if (c.m != kGiven) {
            EXPECT_EQ(s.settings.listLimit, Settings::kDefaultListLimit) << shown;
        }
        if (c.b != kGiven) {
            EXPECT_EQ(s.settings.forecastBattles, Settings::kDefaultForecastBattles) << shown;
        }
        if (c.a != kGiven) {
            EXPECT_EQ(s.settings.pairMinimum, Settings::kDefaultPairMinimum) << shown;
        }
        // The pair forecast turns on whenever -a appears, whether or not its number was accepted.
        EXPECT_EQ(s.settings.showPairForecast, c.a != kNot) << shown;
    }
}

// Only the exact, case-sensitive argument --version sets the flag, in any position, and a
// preceding -m does not take it as a number. Every variant is an option cluster whose letters
// change nothing, which is why each row keeps the default -m and -b.
TEST(ScanCommandLine, VersionIsTheWholeArgumentAlone) {
    const struct {
        std::vector<std::string> args;
        bool version;
        std::string pattern;
    } cases[] = {
        {{"--version"}, true, ""},
        {{"AB", "--version"}, true, "AB"},
        {{"--version", "AB"}, true, "AB"},
        // A number's letter does not swallow it: it is no number.
        {{"-m", "--version"}, true, ""},
        // Anything else is an option cluster whose letters do nothing.
        {{"-version"}, false, ""},
        {{"--versionx"}, false, ""},
        {{"--VERSION"}, false, ""},
        {{"---version"}, false, ""},
        {{"--version=1"}, false, ""},
        {{"--ver"}, false, ""},
    };
    for (const auto& c : cases) {
        std::string shown;
        for (const auto& a : c.args) {
            shown += "[" + a + "]";
        }
        Scan s = scan(c.args);
        EXPECT_EQ(s.settings.showVersion, c.version) << shown;
        EXPECT_EQ(s.pattern, c.pattern) << shown;
        EXPECT_FALSE(s.settings.showHelp) << shown;
        EXPECT_FALSE(s.settings.showPairForecast) << shown;
        EXPECT_EQ(s.settings.listLimit, Settings::kDefaultListLimit) << shown;
        EXPECT_EQ(s.settings.forecastBattles, Settings::kDefaultForecastBattles) << shown;
    }
    // Beside -h both are asked for; the run says which wins.
    Scan both = scan({"-h", "--version"});
    // scanCommandLine records both requests and leaves the choice between them to the caller.
    EXPECT_TRUE(both.settings.showHelp);
    EXPECT_TRUE(both.settings.showVersion);
}

// A 70000-byte argument keeps only its first kMaxPatternLength bytes, the room the helper's buffer
// holds before its closing zero.
TEST(ScanCommandLine, LongPatternIsCutTo65536Bytes) {
    Scan s = scan({std::string(70000, 'A')});
    EXPECT_EQ(s.pattern, std::string(kMaxPatternLength, 'A'));
}

}  // namespace
}  // namespace skirmcast
