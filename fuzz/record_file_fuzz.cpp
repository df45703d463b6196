// Any bytes as the companion's record file, which anything on the disk may
// have written: through the store's own reading and writing, on a real
// file in a folder of the target's own (in TMPDIR). The file is read back
// or refused, and refused exactly when its bytes are not what the writer
// makes of some record; a record that was read writes back to the same
// bytes, and every edit of it is a record the file holds again. A refused
// file is said so on screen, with its path.
//
// Input: the file's bytes.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>

#include "app/live/record_edit.hpp"
#include "app/live/record_store.hpp"
#include "app/live/screen.hpp"
#include "app/live/session.hpp"
#include "app/run.hpp"
#include "app/storage.hpp"
#include "fuzz_support.hpp"
#include "predict/answer.hpp"
#include "text/messages.hpp"

using namespace skirmcast;
using namespace skirmcast::live;

namespace {

// The folder the file is in, made once and removed when the fuzzer ends.
class Folder {
public:
    Folder() {
        std::string name = (std::filesystem::temp_directory_path() / "skirmcast-record-fuzz-XXXXXX").string();
        FUZZ_CHECK(mkdtemp(name.data()) != nullptr);
        path = name;
    }
    ~Folder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string path;
};

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    FUZZ_CHECK(in.good());
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void writeAll(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    FUZZ_CHECK(out.good());
}

// The empty record's answer, for the frame that tells of a refused file.
const Answer& emptyAnswer() {
    static const std::unique_ptr<Answer> answer = [] {
        WorkingStorage storage;
        FUZZ_CHECK(acquireStorage(storage, std::calloc, std::free));
        auto scratch = std::make_unique<AnswerScratch>();
        auto made = std::make_unique<Answer>();
        answerRecord("", PredictionOptions{}, predictionBuffers(storage), *scratch, *made);
        releaseStorage(storage, std::free);
        return made;
    }();
    return *answer;
}

bool hasRowStartingWith(const Frame& frame, const Line& prefix) {
    for (const Line& row : frame.rows) {
        if (row.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), row.begin(), [](const Glyph& a, const Glyph& b) {
                return a.size == b.size && a.bytes == b.bytes;
            })) {
            return true;
        }
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Folder folder;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    // The bytes alone: read back exactly when the writer makes them.
    const std::optional<std::string> decoded = decodeRecordFile(bytes);
    if (decoded) {
        FUZZ_CHECK(isWellFormedRecord(*decoded));
        FUZZ_CHECK(encodeRecordFile(*decoded) == bytes);
    }

    // The same bytes as the file on the disk, through the store.
    FileStore store(folder.path);
    writeAll(store.path(), bytes);
    std::string record = "unchanged";
    const LoadStatus status = store.load(record);
    if (!decoded) {
        FUZZ_CHECK(status == LoadStatus::kCorrupt);
        FUZZ_CHECK(record == "unchanged");
        // Refused with a message that names the file.
        const Session session("", nullptr);
        const Frame frame =
            composeMain(&emptyAnswer(), session, Keeper{status, store.path()}, 80, 24, TextForm::kUtf8);
        const Line note = LineBuilder(TextForm::kUtf8).put(text::kLiveCorrupt).take();
        FUZZ_CHECK(hasRowStartingWith(frame, clipped(note, frame.width - 1)));
        // And left as it was.
        FUZZ_CHECK(readAll(store.path()) == bytes);
        return 0;
    }
    FUZZ_CHECK(status == LoadStatus::kLoaded);
    FUZZ_CHECK(record == *decoded);

    // Written back, the file holds the same bytes.
    FUZZ_CHECK(store.save(record));
    FUZZ_CHECK(readAll(store.path()) == bytes);

    // The record goes on from there: each edit is a record the file holds.
    for (int e = 0; e <= static_cast<int>(RecordEdit::kUndo); ++e) {
        const std::string edited = applyEdit(record, static_cast<RecordEdit>(e));
        const auto again = decodeRecordFile(encodeRecordFile(edited));
        FUZZ_CHECK(again.has_value() && *again == edited);
    }
    return 0;
}
