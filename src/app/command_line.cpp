#include "app/command_line.hpp"

#include <cstring>
#include <limits>

#include "model/encounter_pattern.hpp"

namespace skirmcast {

namespace {

bool isSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

char lower(char byte) {
    return byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte - 'A' + 'a') : byte;
}

std::int32_t orDefault(std::optional<std::int32_t> number, std::int32_t low, std::int32_t high,
                       std::int32_t fallback) {
    return number && *number >= low && *number <= high ? *number : fallback;
}

bool hasDigit(std::string_view text) {
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            return true;
        }
    }
    return false;
}

// Why the option has the value orDefault gives it. A text without a digit
// that is not taken as the number ("-a AB", "-b -a", "-am 4") is another
// argument or more letters: the option was given without a number. Only a
// text with digits in it was meant as one.
OptionOrigin originOf(const char* text, std::optional<std::int32_t> number, std::int32_t low, std::int32_t high) {
    if (number) {
        return *number >= low && *number <= high ? OptionOrigin::kGiven : OptionOrigin::kOutOfRange;
    }
    return text != nullptr && hasDigit(text) ? OptionOrigin::kNotANumber : OptionOrigin::kNoNumber;
}

}  // namespace

std::optional<std::int32_t> parseNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && isSpace(text[i])) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    std::size_t firstDigit = i;
    // The magnitude is kept to one past INT32_MAX, enough for INT32_MIN; beyond
    // that the digits are still read but the value stays saturated.
    constexpr std::int64_t kCap = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    std::int64_t magnitude = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        magnitude = magnitude * 10 + (text[i] - '0');
        if (magnitude > kCap) {
            magnitude = kCap;
        }
        ++i;
    }
    if (i == firstDigit) {
        // No digits: the conversion ends where the text began.
        if (text.empty()) {
            return 0;
        }
        return std::nullopt;
    }
    if (i != text.size()) {
        return std::nullopt;
    }
    std::int64_t value = negative ? -magnitude : magnitude;
    if (value > std::numeric_limits<std::int32_t>::max()) {
        value = std::numeric_limits<std::int32_t>::max();
    }
    return static_cast<std::int32_t>(value);
}

void scanCommandLine(int argc, const char* const* argv, Settings& settings, char* patternText) {
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        // The one word that is not an option cluster. None of its letters is
        // an option letter, so taken as a cluster it would do nothing; every
        // other spelling (-version, --versions) still is one.
        if (std::strcmp(arg, kVersionArgument) == 0) {
            settings.showVersion = true;
            continue;
        }
        if (arg[0] == '-' && arg[1] != '\0') {
            for (const char* letter = arg + 1; *letter != '\0'; ++letter) {
                char option = lower(*letter);
                if (option == 'h') {
                    settings.showHelp = true;
                    continue;
                }
                if (option != 'a' && option != 'b' && option != 'm') {
                    continue;
                }
                std::optional<std::int32_t> number;
                const char* text = nullptr;  // what was read as the number, if anything
                if (letter[1] != '\0') {
                    // The remainder is read as the number but still scanned as
                    // letters afterwards.
                    text = letter + 1;
                    number = parseNumber(text);
                } else if (i + 1 < argc) {
                    text = argv[i + 1];
                    number = parseNumber(text);
                    if (number) {
                        ++i;
                    }
                }
                if (option == 'm') {
                    settings.listLimit =
                        orDefault(number, 0, Settings::kMaxListLimit, Settings::kDefaultListLimit);
                    settings.listLimitOrigin = originOf(text, number, 0, Settings::kMaxListLimit);
                } else if (option == 'b') {
                    settings.forecastBattles = orDefault(number, 0, Settings::kMaxForecastBattles,
                                                         Settings::kDefaultForecastBattles);
                    settings.forecastBattlesOrigin = originOf(text, number, 0, Settings::kMaxForecastBattles);
                } else {
                    settings.showPairForecast = true;
                    settings.pairMinimum =
                        orDefault(number, 0, Settings::kMaxPairMinimum, Settings::kDefaultPairMinimum);
                    settings.pairMinimumOrigin = originOf(text, number, 0, Settings::kMaxPairMinimum);
                }
            }
        } else if (arg[0] == '-') {
            // "-" alone means nothing.
        } else if (patternText[0] == '\0') {
            std::size_t length = 0;
            while (length < kMaxPatternLength && arg[length] != '\0') {
                ++length;
            }
            std::memcpy(patternText, arg, length);
            patternText[length] = '\0';
        }
    }
}

}  // namespace skirmcast
