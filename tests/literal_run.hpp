// A run's record held against the sequence itself, with none of the
// program's search: every initial position tried, every part of the record
// (the battles between wipe-outs) matched draw by draw from there. What the
// companion shows of a run is held against this.
#pragma once

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "model/battle_random.hpp"

namespace skirmcast::testing {

// The record's parts, each battle as the formations it admits (bit 0 A to
// bit 3 D). A group still open at the end is no battle yet.
inline std::vector<std::vector<int>> recordParts(std::string_view record) {
    std::vector<std::vector<int>> parts(1);
    for (std::size_t i = 0; i < record.size(); ++i) {
        const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(record[i])));
        if (c == '/') {
            parts.emplace_back();
        } else if (c == '.') {
            parts.back().push_back(0xF);
        } else if (c == '[') {
            const std::size_t close = record.find(']', i);
            if (close == std::string_view::npos) {
                break;
            }
            int bits = 0;
            for (++i; i < close; ++i) {
                bits |= 1 << (std::toupper(static_cast<unsigned char>(record[i])) - 'A');
            }
            parts.back().push_back(bits);
        } else {
            parts.back().push_back(1 << (c - 'A'));
        }
    }
    return parts;
}

// The normal formation the draw at a position brings (0 A to 3 D).
inline int formationAt(std::int32_t position) {
    return normalFormation(drawValue(position));
}

struct LiteralRun {
    std::vector<std::int32_t> initials;  // every initial position at which each part fits
    std::int32_t sinceWipe = 0;          // the battles of the last part
};

inline LiteralRun scanRun(std::string_view record) {
    const auto parts = recordParts(record);
    LiteralRun run;
    run.sinceWipe = static_cast<std::int32_t>(parts.back().size());
    for (std::int32_t initial = 0; initial < 65536; ++initial) {
        bool fits = true;
        for (const auto& part : parts) {
            for (std::size_t k = 0; k < part.size() && fits; ++k) {
                fits = (part[k] >> formationAt(initial + static_cast<std::int32_t>(k)) & 1) != 0;
            }
        }
        if (fits) {
            run.initials.push_back(initial);
        }
    }
    return run;
}

// The next battles from the candidates' current positions: a letter where
// they all agree, "?" where they split.
inline std::string nextLetters(const LiteralRun& run, int battles) {
    std::string letters;
    for (int t = 0; t < battles; ++t) {
        int seen = 0;
        for (const std::int32_t initial : run.initials) {
            seen |= 1 << formationAt(initial + run.sinceWipe + t);
        }
        const bool one = seen != 0 && (seen & (seen - 1)) == 0;
        letters += one ? static_cast<char>('A' + __builtin_ctz(static_cast<unsigned>(seen))) : '?';
    }
    return letters;
}

// The six fixed formations from a position, and how many of them are B.
inline std::string sixLetters(std::int32_t position) {
    std::string letters;
    for (int q = 0; q < kPairWindow; ++q) {
        letters += fixedFormation(drawValue(position + q)) != 0 ? 'B' : 'A';
    }
    return letters;
}

inline int pairsAt(std::int32_t position) {
    int pairs = 0;
    for (const char c : sixLetters(position)) {
        pairs += c == 'B' ? 1 : 0;
    }
    return pairs;
}

// Battles from `from` until a stretch with this many pairs begins.
inline std::int32_t distanceTo(std::int32_t from, int pairs) {
    for (std::int32_t d = 0; d < 65536; ++d) {
        if (pairsAt(from + d) == pairs) {
            return d;
        }
    }
    return -1;
}

// "%04Xh" of a position reduced modulo 65536.
inline std::string shown(std::int32_t position) {
    char text[8];
    std::snprintf(text, sizeof text, "%04Xh", static_cast<unsigned>(position) & 0xFFFFu);
    return text;
}

}  // namespace skirmcast::testing
