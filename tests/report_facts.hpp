// What the one-shot program's report says, read from its text (in UTF-8):
// the figures the companion's glance must agree with.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace skirmcast::testing {

// Takes `literal` off the front of text, if it is there.
inline bool consume(std::string_view& text, std::string_view literal) {
    if (text.substr(0, literal.size()) != literal) {
        return false;
    }
    text.remove_prefix(literal.size());
    return true;
}

// Takes a decimal number off the front of text.
inline bool consumeNumber(std::string_view& text, long& value) {
    std::size_t digits = 0;
    value = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') {
        value = value * 10 + (text[digits] - '0');
        ++digits;
    }
    text.remove_prefix(digits);
    return digits > 0;
}

inline void skipSpaces(std::string_view& text) {
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
}

struct ReportFacts {
    long count = -1;
    std::string current, initial;  // of candidate 1, "0B99h"
    // Per row of the table: the normal formation every candidate brings,
    // or "?" where they split.
    std::string letters;
};

inline ReportFacts factsOfReport(std::string_view report) {
    ReportFacts facts;
    std::vector<std::string_view> lines;
    for (std::size_t at = 0; at < report.size();) {
        const std::size_t end = std::min(report.find('\n', at), report.size());
        lines.push_back(report.substr(at, end - at));
        at = end + 1;
    }
    for (std::string_view line : lines) {
        if (consume(line, "候補数: ")) {
            consumeNumber(line, facts.count);
        } else if (consume(line, "No.1: 現在乱数位置: ")) {
            facts.current = std::string(line.substr(0, 5));
            const std::size_t initial = line.find("初期乱数位置: ");
            if (initial != std::string_view::npos) {
                facts.initial = std::string(line.substr(initial + std::string_view("初期乱数位置: ").size(), 5));
            }
        }
    }
    for (std::string_view line : lines) {
        const std::size_t mark = line.find("回目:");
        if (mark == std::string_view::npos) {
            continue;
        }
        line.remove_prefix(mark + std::string_view("回目:").size());
        char letter = '?';
        for (char f = 'A'; f <= 'D'; ++f) {
            skipSpaces(line);
            long n = -1;
            consumeNumber(line, n);
            consume(line, ",");
            if (n == facts.count) {
                letter = f;
            }
        }
        facts.letters.push_back(letter);
    }
    return facts;
}

}  // namespace skirmcast::testing
