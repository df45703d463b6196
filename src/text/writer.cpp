#include "text/writer.hpp"

#include <array>

namespace skirmcast {

bool FileSink::write(const char* data, std::size_t size) {
    return std::fwrite(data, 1, size, file_) == size;
}

bool FileSink::sync() {
    return std::fflush(file_) == 0 && !std::ferror(file_);
}

void Writer::drain() {
    if (used_ != 0 && !failed_) {
        std::size_t size = used_;
        if (crlf_) {
            // Only half the buffer was filled: every line feed gets its
            // carriage return in place, working back from the end.
            std::size_t feeds = 0;
            for (std::size_t i = 0; i < used_; ++i) {
                feeds += buffer_[i] == '\n';
            }
            size = used_ + feeds;
            for (std::size_t from = used_, to = size; feeds != 0;) {
                const char c = buffer_[--from];
                buffer_[--to] = c;
                if (c == '\n') {
                    buffer_[--to] = '\r';
                    --feeds;
                }
            }
        }
        // After a failure the rest of the report is dropped: the run still
        // ends normally, and the caller reports the loss once, at the end.
        failed_ = !(holdsUserBytes_ ? sink_.writeUserBytes(buffer_, size) : sink_.write(buffer_, size));
    }
    used_ = 0;
}

void Writer::putLong(std::string_view bytes) {
    while (!bytes.empty()) {
        if (used_ == capacity_) {
            drain();
        }
        const std::size_t n = bytes.size() < capacity_ - used_ ? bytes.size() : capacity_ - used_;
        std::memcpy(buffer_ + used_, bytes.data(), n);
        used_ += n;
        bytes.remove_prefix(n);
    }
}

void Writer::putUserBytes(std::string_view bytes) {
    if (!userBytesApart_) {
        put(bytes);
        return;
    }
    // The buffer holds one kind of bytes at a time, so that the sink knows
    // how to read each batch it is handed.
    drain();
    holdsUserBytes_ = true;
    put(bytes);
    drain();
    holdsUserBytes_ = false;
}

void Writer::putSpaces(std::size_t count) {
    while (count != 0) {
        if (used_ == capacity_) {
            drain();
        }
        const std::size_t n = count < capacity_ - used_ ? count : capacity_ - used_;
        std::memset(buffer_ + used_, ' ', n);
        used_ += n;
        count -= n;
    }
}

namespace {

// "00" to "99", two digits at a time.
constexpr std::array<char, 200> kDigitPairs = [] {
    std::array<char, 200> pairs{};
    for (std::size_t n = 0; n < 100; ++n) {
        pairs[2 * n] = static_cast<char>('0' + n / 10);
        pairs[2 * n + 1] = static_cast<char>('0' + n % 10);
    }
    return pairs;
}();

std::size_t decimalDigits(std::uint32_t magnitude) {
    std::size_t digits = 1;
    for (std::uint32_t bound = 10; digits < 10 && magnitude >= bound; bound *= 10) {
        ++digits;
    }
    return digits;
}

}  // namespace

// A large report is mostly numbers: they are written straight into the
// buffer, digits last to first, with no copy in between.
void Writer::putDecimal(std::int32_t value, int width) {
    // Unsigned, so that the most negative value has a magnitude too.
    std::uint32_t magnitude = value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
    const std::size_t length = decimalDigits(magnitude) + (value < 0 ? 1u : 0u);
    std::size_t pad = width > 0 && static_cast<std::size_t>(width) > length ? static_cast<std::size_t>(width) - length : 0;
    if (pad > kMaxInlinePad) {
        putSpaces(pad);
        pad = 0;
    }
    char* const out = room(pad + length);
    for (std::size_t i = 0; i < pad; ++i) {
        out[i] = ' ';
    }
    char* p = out + pad + length;
    while (magnitude >= 100) {
        const std::uint32_t pair = magnitude % 100;
        magnitude /= 100;
        p -= 2;
        std::memcpy(p, &kDigitPairs[2 * pair], 2);
    }
    if (magnitude >= 10) {
        p -= 2;
        std::memcpy(p, &kDigitPairs[2 * magnitude], 2);
    } else {
        *--p = static_cast<char>('0' + magnitude);
    }
    if (value < 0) {
        *--p = '-';
    }
    used_ += pad + length;
}

bool Writer::flush() {
    drain();
    if (!failed_ && !sink_.sync()) {
        failed_ = true;
    }
    return !failed_;
}

}  // namespace skirmcast
