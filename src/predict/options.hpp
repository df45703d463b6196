// What the report holds, as options m, b and a set it. Every front end (the
// command line, the browser page) fills one of these.
#pragma once

#include <cstdint>

namespace skirmcast {

// How an option's value came about on the command line, so that a view can
// say why a default was taken.
enum class OptionOrigin : std::int32_t {
    kNotGiven = 0,    // its letter was not given: the default
    kGiven = 1,       // given with a number in range: that number
    kNoNumber = 2,    // given with nothing that reads as a number: the default
    kNotANumber = 3,  // given with a text that has digits but is no whole number ("5x"): the default
    kOutOfRange = 4,  // given with a number out of range: the default
};

struct PredictionOptions {
    static constexpr std::int32_t kDefaultListLimit = 100;
    static constexpr std::int32_t kDefaultForecastBattles = 10;
    static constexpr std::int32_t kDefaultPairMinimum = 3;
    static constexpr std::int32_t kMaxListLimit = 65536;
    static constexpr std::int32_t kMaxForecastBattles = 65536;
    static constexpr std::int32_t kMaxPairMinimum = 6;

    std::int32_t listLimit = kDefaultListLimit;              // -m: candidates listed
    std::int32_t forecastBattles = kDefaultForecastBattles;  // -b: statistics rows
    std::int32_t pairMinimum = kDefaultPairMinimum;          // -a: lowest pair count forecast
    bool showPairForecast = false;                           // -a

    // How each value came about; the last occurrence of a letter decides,
    // as it decides the value.
    OptionOrigin listLimitOrigin = OptionOrigin::kNotGiven;
    OptionOrigin forecastBattlesOrigin = OptionOrigin::kNotGiven;
    OptionOrigin pairMinimumOrigin = OptionOrigin::kNotGiven;
};

}  // namespace skirmcast
