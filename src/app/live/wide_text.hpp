#pragma once

// Windows only: its console and its file names take wide characters, while
// the companion's texts and paths are UTF-8.

#ifdef _WIN32

#include <windows.h>

#include <string>
#include <string_view>

namespace skirmcast::live {

// Bytes that are not UTF-8 become U+FFFD, as MultiByteToWideChar makes them.
inline std::wstring wide(std::string_view utf8) {
    if (utf8.empty()) {
        return {};
    }
    const int size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(size > 0 ? size : 0), L'\0');
    if (size > 0) {
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), size);
    }
    return out;
}

}  // namespace skirmcast::live

#endif
