/*
 * Turns a record into the bytes of its file and back, finds the folder the file lives in from the
 * environment, and reads and writes that file with each platform's own calls. FileStore::load
 * reads at most one byte more than any record file can hold and hands what it got to
 * decodeRecordFile, so a file that is too long, cut short or altered comes back as kCorrupt.
 * FileStore::save writes encodeRecordFile's bytes to a new file in the same folder, flushes them
 * to the disk and only then renames that file over the old one; when any step fails it removes the
 * new file and the old record stays.
 */
#include "app/live/record_store.hpp"

#include <cstdlib>

#include "app/live/record_edit.hpp"
#include "app/live/wide_text.hpp"
#include "model/encounter_pattern.hpp"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace skirmcast::live {

// Header, record, one line feed: the record "AB/C" becomes the header followed by "AB/C\n". The
// record is taken as it is given; whether the bytes read back rests on isWellFormedRecord.
std::string encodeRecordFile(std::string_view record) {
    std::string bytes(kRecordFileHeader);
    bytes.append(record);
    bytes.push_back('\n');
    return bytes;
}

std::optional<std::string> decodeRecordFile(std::string_view bytes) {
    // A view shorter than the header gives a shorter prefix, so it fails this comparison instead
    // of reading past its end.
    if (bytes.substr(0, kRecordFileHeader.size()) != kRecordFileHeader) {
        return std::nullopt;
    }
    bytes.remove_prefix(kRecordFileHeader.size());
    // Exactly one line feed ends the file: a file cut off right after the header, or one with no
    // feed after the record, is refused here; a second feed stays in the record and fails the
    // well-formedness check below.
    if (bytes.empty() || bytes.back() != '\n') {
        return std::nullopt;
    }
    bytes.remove_suffix(1);
    if (!isWellFormedRecord(bytes)) {
        return std::nullopt;
    }
    return std::string(bytes);
}

std::string recordFolder(const EnvironmentLookup& lookup, bool windows) {
    // An unset variable reads as empty, so unset and empty are one case in what follows.
    const auto value = [&](const char* name) -> std::string {
        const char* v = lookup(name);
        return v != nullptr ? v : "";
    };
    if (windows) {
        const std::string local = value("LOCALAPPDATA");
        // With no LOCALAPPDATA the answer is empty, which load and save take as no folder at all.
        return local.empty() ? "" : local + "\\skirmcast";
    }
    // The XDG rule: a relative path in the variable is as good as none.
    const std::string state = value("XDG_STATE_HOME");
    if (!state.empty() && state.front() == '/') {
        return state + "/skirmcast";
    }
    // Reached when XDG_STATE_HOME is unset, empty or relative: with HOME "/home/u" the folder is
    // "/home/u/.local/state/skirmcast".
    const std::string home = value("HOME");
    if (home.empty()) {
        return "";
    }
    return home + "/.local/state/skirmcast";
}

std::string recordPath(const std::string& folder) {
#ifdef _WIN32
    return folder + "\\" + std::string(kRecordFileName);
#else
    return folder + "/" + std::string(kRecordFileName);
#endif
}

// folder_ is declared before path_, so it is set first and recordPath sees the moved-in text, not
// the moved-from parameter. An empty folder still yields a path here, but load and save test
// folder_ before they touch it.
FileStore::FileStore(std::string folder) : folder_(std::move(folder)), path_(recordPath(folder_)) {}

namespace {

// The largest file that can hold a record: anything longer is not one.
constexpr std::size_t kMaxFileBytes = kRecordFileHeader.size() + kMaxPatternLength + 1;

}  // namespace

#ifdef _WIN32

namespace {

std::string utf8Of(const wchar_t* text) {
    // With -1 the size counts the terminating null, so 1 means an empty value and 0 a failed
    // conversion; both give an empty string.
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1) {
        return {};
    }
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
    out.pop_back();  // the terminator
    return out;
}

}  // namespace

std::string recordFolder() {
    // The variable in wide characters: a user name outside the code page
    // still makes a path that opens.
    const wchar_t* local = _wgetenv(L"LOCALAPPDATA");
    const std::string value = local != nullptr ? utf8Of(local) : "";
    // The lookup ignores the name it is handed, since with windows true recordFolder asks only for
    // LOCALAPPDATA.
    return recordFolder([&](const char*) { return value.c_str(); }, true);
}

LoadStatus FileStore::load(std::string& record) {
    if (folder_.empty()) {
        return LoadStatus::kNoFolder;
    }
    // The share flags keep this open handle from blocking a save that renames a new file over this
    // one or deletes it meanwhile.
    HANDLE file = CreateFileW(wide(path_).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        // A missing file, or a folder not made yet, means a new run; any other failure, such as
        // denied access, is kUnreadable, and the file is then left alone.
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? LoadStatus::kFresh
                                                                              : LoadStatus::kUnreadable;
    }
    // One byte past the largest possible file: an oversized file fills the whole buffer, and
    // decoding then refuses it, either for its last byte or for a record one byte over
    // kMaxPatternLength.
    std::string bytes(kMaxFileBytes + 1, '\0');
    std::size_t got = 0;
    bool ok = true;
    while (got < bytes.size()) {
        DWORD read = 0;
        if (!ReadFile(file, bytes.data() + got, static_cast<DWORD>(bytes.size() - got), &read, nullptr)) {
            ok = false;
            break;
        }
        // Zero bytes read is the end of the file.
        if (read == 0) {
            break;
        }
        got += read;
    }
    // Closed before any result is checked, so no return after the open leaves the handle open.
    CloseHandle(file);
    if (!ok) {
        return LoadStatus::kUnreadable;
    }
    bytes.resize(got);
    auto decoded = decodeRecordFile(bytes);
    if (!decoded) {
        return LoadStatus::kCorrupt;
    }
    record = std::move(*decoded);
    return LoadStatus::kLoaded;
}

bool FileStore::save(std::string_view record) {
    if (folder_.empty()) {
        return false;
    }
    const std::wstring folder = wide(folder_);
    if (!CreateDirectoryW(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
        return false;
    }
    // A name of this process's own in the same folder, so that the rename
    // stays within one volume.
    static unsigned counter = 0;
    const std::wstring target = wide(path_);
    const std::wstring temporary = target + L"." + std::to_wstring(GetCurrentProcessId()) + L"." +
                                   std::to_wstring(++counter) + L".tmp";
    // CREATE_NEW fails rather than reuse a name that already exists, such as one left by an
    // earlier failed save.
    HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    const std::string bytes = encodeRecordFile(record);
    DWORD written = 0;
    // A short write counts as a failure, like a failed call.
    bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
              written == bytes.size();
    // Each call stands before "&& ok", so the flush and the close run even after a failed write,
    // and the handle is always closed.
    ok = FlushFileBuffers(file) && ok;
    ok = CloseHandle(file) && ok;
    // The rename runs only when everything before it worked; MOVEFILE_REPLACE_EXISTING replaces
    // the old record, and MOVEFILE_WRITE_THROUGH returns only once the move is on the disk.
    ok = ok && MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!ok) {
        DeleteFileW(temporary.c_str());
    }
    return ok;
}

#else

std::string recordFolder() {
    // getenv is asked for each variable by name, HOME and XDG_STATE_HOME here.
    return recordFolder([](const char* name) { return std::getenv(name); }, false);
}

namespace {

// Makes the folder and any missing folder above it, private to the user as
// the XDG rules ask of the data folders.
bool makeFolders(const std::string& folder) {
    struct stat info {};
    // An existing path is accepted only if it is a directory; a plain file of that name makes the
    // save fail.
    if (stat(folder.c_str(), &info) == 0) {
        return S_ISDIR(info.st_mode);
    }
    const std::size_t slash = folder.find_last_of('/');
    // The parent is made first, recursing up: "/a/b" makes "/a" before "/a/b", and slash > 0 stops
    // the climb at the root.
    if (slash != std::string::npos && slash > 0 && !makeFolders(folder.substr(0, slash))) {
        return false;
    }
    // EEXIST also covers a folder made by another process between the stat and the mkdir.
    return mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

bool writeAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        // An interrupted write is simply tried again; a write of zero bytes counts as a failure so
        // the loop cannot spin forever.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

LoadStatus FileStore::load(std::string& record) {
    if (folder_.empty()) {
        return LoadStatus::kNoFolder;
    }
    // O_CLOEXEC keeps the descriptor from being inherited by any program this process starts.
    const int fd = open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // ENOENT, a missing file or a missing folder, is the only fresh start; any other error is
        // kUnreadable.
        return errno == ENOENT ? LoadStatus::kFresh : LoadStatus::kUnreadable;
    }
    // The same one-byte margin as on Windows: a file longer than any record fills the buffer and
    // then fails decoding.
    std::string bytes(kMaxFileBytes + 1, '\0');
    std::size_t got = 0;
    bool ok = true;
    while (got < bytes.size()) {
        const ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            ok = false;  // a folder where the file should be, an I/O error
            break;
        }
        if (n == 0) {
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    close(fd);
    if (!ok) {
        return LoadStatus::kUnreadable;
    }
    bytes.resize(got);
    auto decoded = decodeRecordFile(bytes);
    if (!decoded) {
        return LoadStatus::kCorrupt;
    }
    record = std::move(*decoded);
    return LoadStatus::kLoaded;
}

bool FileStore::save(std::string_view record) {
    if (folder_.empty() || !makeFolders(folder_)) {
        return false;
    }
    // mkstemp fills in the six X characters and creates the file only if the name is new; the
    // leading dot keeps it out of plain listings, and the same folder keeps the rename on one file
    // system, where rename replaces the old file in one step.
    std::string temporary = folder_ + "/." + std::string(kRecordFileName) + ".XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0) {
        return false;
    }
    // The data is on the disk before the name points at it: a full disk
    // shows here, not as an empty record after a crash.
    bool ok = writeAll(fd, encodeRecordFile(record));
    // The fsync and the close come before "&& ok", so both run even after a failed write and the
    // descriptor is never left open.
    ok = fsync(fd) == 0 && ok;
    ok = close(fd) == 0 && ok;
    ok = ok && rename(temporary.c_str(), path_.c_str()) == 0;
    if (!ok) {
        // On any failure the temporary file goes, and the previous record file is untouched.
        unlink(temporary.c_str());
    }
    return ok;
}

#endif

}  // namespace skirmcast::live
