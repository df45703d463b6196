/*
 * For each listed candidate and each pair count from the minimum up to six, finds how many battles
 * lie before a six-battle stretch with that count, counted from the current position and from the
 * initial one, and writes those stretches as text lines. One cursor per count and per starting
 * point lets searches for increasing candidates resume rather than restart. Pair counts are
 * computed per position until enough forecasts have been asked for; after that they come from the
 * table.
 */
#include "predict/pair_forecast.hpp"

#include "text/messages.hpp"

namespace skirmcast {

// The cursor keeps the unreduced position, so found minus from is the distance even past the end
// of the ring. For example, found 25 answers from 10 with 15, then answers from 20 with 5 without
// searching again.
std::int32_t PairForecaster::distance(Cursor& cursor, std::int32_t from, std::int32_t count) {
    // The position found for an earlier, smaller `from` is still the first
    // one at or after this `from` if it lies there: nothing between the two
    // had the count.
    if (cursor.found < from) {
        cursor.found = -1;
        for (std::int64_t p = from; p < std::int64_t{from} + kSequenceLength; ++p) {
            if (countAt(p) == count) {
                cursor.found = p;
                break;
            }
        }
        // No position in a whole ring has the count, so 0 is returned and the cursor stays at -1.
        if (cursor.found < 0) {
            return 0;
        }
    }
    return static_cast<std::int32_t>(cursor.found - from);
}

namespace {

// "A, B, A, A, B, B" for each of the 64 ways six draws can fall, indexed by
// pairWindowBits: a million of these lines make the largest report.
constexpr std::size_t kWindow = kPairWindow;
// Six letters joined by five ", " separators: 6 + 2 × 5 = 16 characters, with no terminator.
constexpr std::size_t kLettersLength = kWindow + 2 * (kWindow - 1);
using LetterLines = std::array<std::array<char, kLettersLength>, 64>;

constexpr LetterLines makeLetterLines() {
    LetterLines lines{};
    for (std::size_t bits = 0; bits < 64; ++bits) {
        std::size_t at = 0;
        for (std::size_t q = 0; q < kWindow; ++q) {
            if (q != 0) {
                lines[bits][at++] = ',';
                lines[bits][at++] = ' ';
            }
            // Bit q gives the q-th letter, and 1 stands for B: bits 2 yields "A, B, A, A, A, A".
            lines[bits][at++] = (bits >> q) & 1 ? 'B' : 'A';
        }
    }
    return lines;
}

constexpr LetterLines kLetterLines = makeLetterLines();

}  // namespace

void writePairLetters(Writer& out, std::int32_t bits) {
    const auto& line = kLetterLines[static_cast<std::size_t>(bits & 0x3F)];
    out.put(std::string_view(line.data(), line.size()));
}

std::int32_t PairForecaster::countAt(std::int64_t position) const {
    const std::int32_t reduced = reducedPosition(position);
    return built_ ? table_[reduced] : pairCount(reduced);
}

PairForecaster::Distances PairForecaster::distancesFor(const Candidate& candidate, std::int32_t count) {
    const auto index = static_cast<std::size_t>(count);
    return {distance(ahead_[index], candidate.current, count),
            distance(afterWipe_[index], candidate.initial, count)};
}

namespace {

ShownStretch shownStretch(std::int32_t from, std::int32_t distance) {
    const std::int32_t position = from + distance;
    return {distance, reducedPosition(position), pairWindowBits(position)};
}

// The part both lines share: "<%4d>回戦闘後に出現, 乱数位置: <hex>h, パターン: <letters>\n".
void writeStretch(Writer& out, const ShownStretch& stretch) {
    out.putDecimal(stretch.distance, 4);
    out.put(text::kPairDistanceSuffix);
    out.put(text::kPairPosition);
    out.putPosition(stretch.position);
    out.put(text::kPairLetters);
    writePairLetters(out, stretch.bits);
    out.put('\n');
}

}  // namespace

void PairForecaster::forecast(const Candidate& candidate, ListedCandidate& listed) {
    // Calls are counted only while a table is given and not yet built. The seventeenth such call
    // builds it, and every later countAt reads from it.
    if (!built_ && table_ != nullptr && ++blocks_ > kBlocksBeforeTable) {
        buildPairCountTable(table_);
        built_ = true;
    }
    ListedStretch* stretch = listed.stretches.data();
    // Writes one stretch per count from pairMinimum_ to six, so a minimum of 3 gives four
    // stretches.
    for (std::int32_t j = pairMinimum_; j <= kPairWindow; ++j, ++stretch) {
        const Distances distances = distancesFor(candidate, j);
        stretch->pairs = j;
        stretch->ahead = shownStretch(candidate.current, distances.ahead);
        stretch->wipeSooner = distances.wipeIsSooner();
        // afterWipe is filled only when the wipe is sooner, and writeForecastBlock reads it only
        // then.
        if (stretch->wipeSooner) {
            stretch->afterWipe = shownStretch(candidate.initial, distances.afterWipe);
        }
    }
    listed.stretchCount = static_cast<std::int32_t>(stretch - listed.stretches.data());
}

void writeForecastBlock(Writer& out, const ListedCandidate& listed) {
    for (std::int32_t s = 0; s < listed.stretchCount; ++s) {
        const ListedStretch& stretch = listed.stretches[static_cast<std::size_t>(s)];
        out.put(text::kPairAheadPrefix);
        out.putDecimal(stretch.pairs);
        out.put(text::kPairAheadMiddle);
        writeStretch(out, stretch.ahead);
        if (stretch.wipeSooner) {
            out.put(text::kPairWipePrefix);
            writeStretch(out, stretch.afterWipe);
        }
    }
    out.put('\n');
}

}  // namespace skirmcast
