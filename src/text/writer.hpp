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

namespace skirmcast {

// Where a Writer's bytes go. write() reports whether every byte was taken.
class ByteSink {
public:
    virtual ~ByteSink() = default;
    virtual bool write(const char* data, std::size_t size) = 0;
    // Pushes anything the sink itself holds back (a stdio buffer, say).
    virtual bool sync() { return true; }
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

// How a line feed reaches the sink: as itself (Linux), or as CR LF, the text
// mode of the program's home platform.
enum class LineEnds { kLf, kCrLf };

class Writer {
public:
    // The size of the report's buffer; small writers (standard error) may
    // use less. A few dozen bytes is the least that works.
    static constexpr std::size_t kCapacity = 64 * 1024;

    // With CR LF line ends only half the buffer is filled, so that a line
    // feed can become two bytes in place on the way out.
    Writer(ByteSink& sink, LineEnds lineEnds, char* buffer, std::size_t size)
        : sink_(sink),
          crlf_(lineEnds == LineEnds::kCrLf),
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
    bool failed_ = false;
    char* buffer_;
    std::size_t capacity_;
    std::size_t used_ = 0;
};

// A Writer with a report-sized buffer of its own on the heap, for code that
// writes outside a run's working storage: tests, benchmarks, tools.
class HeapWriter {
public:
    explicit HeapWriter(ByteSink& sink, LineEnds lineEnds = LineEnds::kLf)
        : buffer_(std::make_unique<char[]>(Writer::kCapacity)),
          writer_(sink, lineEnds, buffer_.get(), Writer::kCapacity) {}
    Writer& operator*() { return writer_; }
    Writer* operator->() { return &writer_; }

private:
    std::unique_ptr<char[]> buffer_;
    Writer writer_;
};

}  // namespace skirmcast
