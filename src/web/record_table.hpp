// A record the module hands to the page: a fixed run of 32-bit integers,
// declared once as a table of sections and fields. The same table writes
// the record and spells its layout, so the two cannot drift apart.
//
// The layout text: sections "name:repeat:field,field,..." joined by ";".
// A record is its sections in order, each its fields `repeat` times over.
// A repetition past what the source holds (present() false) is all -1.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <type_traits>

namespace skirmcast::web {

// Any field's value as the record holds it.
template <typename T>
constexpr std::int32_t recordValue(T value) {
    if constexpr (std::is_same_v<T, bool>) {
        return value ? 1 : 0;
    } else if constexpr (std::is_enum_v<T>) {
        return static_cast<std::int32_t>(value);
    } else {
        static_assert(std::is_same_v<T, std::int32_t>, "a record holds 32-bit integers");
        return value;
    }
}

// An index of a repeated section, for the arrays it reads.
constexpr std::size_t at(std::int32_t index) {
    return static_cast<std::size_t>(index);
}

template <typename Source>
struct Field {
    std::string_view name;
    std::int32_t (*read)(const Source& source, std::int32_t index);
};

template <typename Source>
struct Section {
    std::string_view name;
    std::int32_t repeat = 1;
    std::span<const Field<Source>> fields;
    // Whether repetition `index` holds anything; null: always.
    bool (*present)(const Source& source, std::int32_t index) = nullptr;
};

template <typename Source, std::size_t kSections>
struct RecordTable {
    std::array<Section<Source>, kSections> sections;

    // Integers in the record.
    constexpr std::size_t size() const {
        std::size_t total = 0;
        for (const Section<Source>& section : sections) {
            total += static_cast<std::size_t>(section.repeat) * section.fields.size();
        }
        return total;
    }

    // Characters of the layout text, without its NUL.
    constexpr std::size_t layoutLength() const {
        std::size_t length = kSections - 1;  // the ";" between sections
        for (const Section<Source>& section : sections) {
            length += section.name.size() + 2 + digits(section.repeat) + section.fields.size() - 1;
            for (const Field<Source>& field : section.fields) {
                length += field.name.size();
            }
        }
        return length;
    }

    void write(const Source& source, std::int32_t* out) const {
        for (const Section<Source>& section : sections) {
            for (std::int32_t i = 0; i < section.repeat; ++i) {
                const bool present = section.present == nullptr || section.present(source, i);
                for (const Field<Source>& field : section.fields) {
                    *out++ = present ? field.read(source, i) : -1;
                }
            }
        }
    }

    static constexpr std::size_t digits(std::int32_t value) {
        std::size_t count = 1;
        for (; value >= 10; value /= 10) {
            ++count;
        }
        return count;
    }
};

// The layout text of a table, NUL-terminated, made at compile time:
// layoutText<kTable.layoutLength()>(kTable).
template <std::size_t kLength, typename Source, std::size_t kSections>
constexpr std::array<char, kLength + 1> layoutText(const RecordTable<Source, kSections>& table) {
    std::array<char, kLength + 1> text{};
    std::size_t end = 0;
    const auto put = [&](std::string_view piece) {
        for (char c : piece) {
            text[end++] = c;
        }
    };
    for (const Section<Source>& section : table.sections) {
        if (end > 0) {
            put(";");
        }
        put(section.name);
        put(":");
        char number[12] = {};
        std::size_t length = RecordTable<Source, kSections>::digits(section.repeat);
        for (std::int32_t value = section.repeat, i = 0; i < static_cast<std::int32_t>(length); ++i, value /= 10) {
            number[length - 1 - static_cast<std::size_t>(i)] = static_cast<char>('0' + value % 10);
        }
        put(std::string_view(number, length));
        put(":");
        for (std::size_t f = 0; f < section.fields.size(); ++f) {
            if (f > 0) {
                put(",");
            }
            put(section.fields[f].name);
        }
    }
    text[end] = '\0';
    return text;
}

}  // namespace skirmcast::web
