// A byte stream with one fixed buffer, so that memory stays the same however
// long the report grows (a full listing runs to tens of MiB). The buffer is
// the caller's: a run takes it from its working storage, so that the writer
// costs no stack. Numbers are formatted here by hand: printf's locale and
// format parsing cost more than the whole search on the largest reports.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "text/message.hpp"

namespace skirmcast {

// Where a Writer's bytes go. write() reports whether every byte was taken.
class ByteSink {
public:
    virtual ~ByteSink() = default;
    virtual bool write(const char* data, std::size_t size) = 0;
    // Pushes anything the sink itself holds back (a stdio buffer, say).
    virtual bool sync() { return true; }
    // Bytes the user gave (a name, a pattern), as opposed to the program's
    // own texts. A sink that converts text for its device decodes these as
    // the user's; every other sink takes them like any bytes.
    virtual bool writeUserBytes(const char* data, std::size_t size) { return write(data, size); }
    // Whether writeUserBytes differs from write: only then need the Writer
    // keep the user's bytes apart from its own.
    virtual bool convertsUserBytes() const { return false; }
};

// A stdio stream; the Writer already buffers, so the stream need not.
class FileSink final : public ByteSink {
public:
    explicit FileSink(std::FILE* file) : file_(file) {}
    bool write(const char* data, std::size_t size) override;
    bool sync() override;

private:
    std::FILE* file_;
};

// Collects everything in memory: for tests and in-process runs.
class StringSink final : public ByteSink {
public:
    bool write(const char* data, std::size_t size) override {
        bytes.append(data, size);
        return true;
    }
    std::string bytes;
};

// Which form of the program's texts a stream gets: the Shift_JIS bytes, or
// UTF-8 for a terminal that shows UTF-8 (and a console that is written in
// wide characters, which a sink converts to from UTF-8).
enum class TextForm { kShiftJis, kUtf8 };

// How a line feed reaches the sink: as itself (Linux), or as CR LF, the text
// mode of the program's home platform.
enum class LineEnds { kLf, kCrLf };

class Writer {
public:
    // The size of the report's buffer; small writers (standard error) may
    // use less. A few dozen bytes is the least that works.
    static constexpr std::size_t kCapacity = 64 * 1024;

    // With CR LF line ends only half the buffer is filled, so that a line
    // feed can become two bytes in place on the way out. The text form is
    // chosen once, for the whole stream.
    Writer(ByteSink& sink, LineEnds lineEnds, char* buffer, std::size_t size,
           TextForm form = TextForm::kShiftJis)
        : sink_(sink),
          crlf_(lineEnds == LineEnds::kCrLf),
          utf8_(form == TextForm::kUtf8),
          userBytesApart_(sink.convertsUserBytes()),
          buffer_(buffer),
          capacity_(lineEnds == LineEnds::kCrLf ? size / 2 : size) {}
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    void put(std::string_view bytes) {
        if (bytes.size() <= capacity_ - used_) {
            std::memcpy(buffer_ + used_, bytes.data(), bytes.size());
            used_ += bytes.size();
        } else {
            putLong(bytes);
        }
    }
    // One of the program's texts, in the stream's form. Two calls rather
    // than one on a chosen form: each then copies a length known at compile
    // time, as the report's many short pieces need to be fast.
    void put(const text::Message& message) {
        if (utf8_) {
            put(message.utf8);
        } else {
            put(static_cast<const std::string_view&>(message));
        }
    }
    // Bytes the user gave, exactly as given: never converted here, whatever
    // the stream's form, so that a pattern comes back as it was typed.
    void putUserBytes(std::string_view bytes);
    void put(char byte) {
        if (used_ == capacity_) {
            drain();
        }
        buffer_[used_++] = byte;
    }
    // "%d" with a minimum field width ("%4d" is width 4), spaces on the left.
    void putDecimal(std::int32_t value, int width = 0);
    // "%04X" of a position reduced modulo 65536.
    void putPosition(std::int64_t position) {
        static constexpr char kHex[] = "0123456789ABCDEF";
        const auto value = static_cast<std::uint32_t>(position & 0xFFFF);
        char* out = room(4);
        out[0] = kHex[(value >> 12) & 0xF];
        out[1] = kHex[(value >> 8) & 0xF];
        out[2] = kHex[(value >> 4) & 0xF];
        out[3] = kHex[value & 0xF];
        used_ += 4;
    }
    void putSpaces(std::size_t count);

    // Hands the buffer to the sink; false once any write has failed.
    bool flush();
    bool failed() const { return failed_; }

private:
    // Makes room for size bytes (at most a few dozen) and returns where they go.
    char* room(std::size_t size) {
        if (capacity_ - used_ < size) {
            drain();
        }
        return buffer_ + used_;
    }
    void putLong(std::string_view bytes);
    void drain();

    // Padding up to this wide goes into the buffer with the number.
    static constexpr std::size_t kMaxInlinePad = 12;

    ByteSink& sink_;
    bool crlf_;
    bool utf8_;
    bool userBytesApart_;
    bool holdsUserBytes_ = false;
    bool failed_ = false;
    char* buffer_;
    std::size_t capacity_;
    std::size_t used_ = 0;
};

// A Writer with a report-sized buffer of its own on the heap, for code that
// writes outside a run's working storage: tests, benchmarks, tools.
class HeapWriter {
public:
    explicit HeapWriter(ByteSink& sink, LineEnds lineEnds = LineEnds::kLf, TextForm form = TextForm::kShiftJis)
        : buffer_(std::make_unique<char[]>(Writer::kCapacity)),
          writer_(sink, lineEnds, buffer_.get(), Writer::kCapacity, form) {}
    Writer& operator*() { return writer_; }
    Writer* operator->() { return &writer_; }

private:
    std::unique_ptr<char[]> buffer_;
    Writer writer_;
};

}  // namespace skirmcast
