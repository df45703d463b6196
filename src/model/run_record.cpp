#include "model/run_record.hpp"

namespace skirmcast {

namespace {

constexpr PartStart kFirstPartStart[] = {0};

}  // namespace

RunRecord singlePart(const EncounterPattern& pattern) {
    return {pattern.slots, pattern.size, kFirstPartStart, 1};
}

std::optional<RunRecord> parseRunRecord(std::string_view text, PatternSlot* slots, PartStart* partStarts,
                                        PatternError& error) {
    if (text.size() > static_cast<std::size_t>(kMaxRecordLength)) {
        error.index = kMaxRecordLength;
        return std::nullopt;
    }
    RunRecord record{slots, 0, partStarts, 0};
    std::size_t begin = 0;
    while (true) {
        std::size_t end = text.find(kWipeOutMark, begin);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        // A part that ends inside a group is cut off by the mark: the parse
        // stops at the part's end, which is where the mark stands.
        const auto part = parsePattern(text.substr(begin, end - begin), slots + record.battles, error);
        if (!part) {
            error.index += static_cast<std::int32_t>(begin);
            return std::nullopt;
        }
        partStarts[record.parts++] = static_cast<PartStart>(record.battles);
        record.battles += part->size;
        if (end == text.size()) {
            return record;
        }
        begin = end + 1;
    }
}

}  // namespace skirmcast
