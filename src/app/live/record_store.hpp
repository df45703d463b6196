// Where the companion keeps the record between runs, and how: one small
// file in the user's data folder, rewritten after every key as a new file
// that is then renamed over the old one, so that a closed window, a crash
// or a full disk leaves either the old record or the new one, never half
// of one. The format is strict and canonical: a file that reads back
// writes back to the same bytes, and anything else is refused rather than
// guessed at (and then left alone, never overwritten).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace skirmcast::live {

// The file's first line; the record follows on the second, and each line
// ends in a line feed.
inline constexpr std::string_view kRecordFileHeader = "skirmcast record 1\n";
inline constexpr std::string_view kRecordFileName = "record.txt";

// The file's bytes for a record (a well-formed one: see isWellFormedRecord).
std::string encodeRecordFile(std::string_view record);

// The record a file holds, or nothing if the bytes are not exactly what
// encodeRecordFile makes of some record.
std::optional<std::string> decodeRecordFile(std::string_view bytes);

// The folder the record is kept in, from the environment (`lookup` returns
// a variable's value or null): on Windows %LOCALAPPDATA%\skirmcast,
// elsewhere $XDG_STATE_HOME/skirmcast, or ~/.local/state/skirmcast when that
// variable is unset, empty or not an absolute path. Empty when the
// environment names no such place.
using EnvironmentLookup = std::function<const char*(const char*)>;
std::string recordFolder(const EnvironmentLookup& lookup, bool windows);

// The same for this process: its environment, its platform.
std::string recordFolder();

// Joins the folder and the file name with the platform's separator.
std::string recordPath(const std::string& folder);

// Somewhere a session's record goes after every change.
class RecordStore {
public:
    virtual ~RecordStore() = default;
    // Whether the record is now kept.
    virtual bool save(std::string_view record) = 0;
};

// Keeps the last record in memory: for tests, fuzzing and benchmarks.
class MemoryStore final : public RecordStore {
public:
    bool save(std::string_view record) override {
        saved = record;
        ++saves;
        return !failing;
    }
    std::string saved;
    int saves = 0;
    bool failing = false;
};

// What opening the record file found.
enum class LoadStatus {
    kFresh,       // no file yet: a new run
    kLoaded,      // the run continues from the file
    kNoFolder,    // the environment names no data folder
    kUnreadable,  // the file is there but cannot be read
    kCorrupt,     // the file holds something else than a record
};

// The record file at a path (UTF-8 on Windows). Paths are the platform's:
// the folder is made on the first save.
class FileStore final : public RecordStore {
public:
    explicit FileStore(std::string folder);

    // Reads the file; record holds the run to continue when kLoaded.
    LoadStatus load(std::string& record);

    bool save(std::string_view record) override;

    const std::string& path() const { return path_; }

private:
    std::string folder_;
    std::string path_;
};

}  // namespace skirmcast::live
