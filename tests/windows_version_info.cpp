// Reads back, through the Windows API, what Explorer shows of a program:
// the strings of its version resource and its icon. Built with MinGW-w64
// and run under Wine by packaging/check-packages.sh, which compares the
// lines it prints with the project's version and the page's icon.
//   windows_version_info PROGRAM.exe
// prints "Name=value" for each version string, "FileVersion#=a.b.c.d" from
// the fixed part, and for each size Explorer shows (16, 32, 48 and 256
// pixels) "Icon SIZE=WIDTHxHEIGHT BYTES": the image of the first icon group
// that Windows picks for that size, as it decodes it; exits 1 when
// anything is missing.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string narrow(const wchar_t* text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size > 0 ? size - 1 : 0), '\0');
    if (size > 1) {
        WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
    }
    return out;
}

bool printVersion(const wchar_t* path) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path, &ignored);
    if (size == 0) {
        std::fprintf(stderr, "no version resource\n");
        return false;
    }
    std::vector<unsigned char> info(size);
    if (!GetFileVersionInfoW(path, 0, size, info.data())) {
        std::fprintf(stderr, "GetFileVersionInfo failed\n");
        return false;
    }
    void* data = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(info.data(), L"\\", &data, &length) || length < sizeof(VS_FIXEDFILEINFO)) {
        std::fprintf(stderr, "no fixed version information\n");
        return false;
    }
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(data);
    std::printf("FileVersion#=%u.%u.%u.%u\n", unsigned{HIWORD(fixed->dwFileVersionMS)}, unsigned{LOWORD(fixed->dwFileVersionMS)},
                unsigned{HIWORD(fixed->dwFileVersionLS)}, unsigned{LOWORD(fixed->dwFileVersionLS)});

    // Explorer reads the strings of the first language the resource lists.
    struct Translation {
        WORD language;
        WORD codePage;
    };
    if (!VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation", &data, &length) || length < sizeof(Translation)) {
        std::fprintf(stderr, "no translation table\n");
        return false;
    }
    const auto* translation = static_cast<const Translation*>(data);
    bool complete = true;
    for (const wchar_t* name : {L"ProductName", L"ProductVersion", L"FileVersion", L"FileDescription",
                                L"LegalCopyright", L"CompanyName", L"OriginalFilename"}) {
        wchar_t key[128];
        swprintf(key, 128, L"\\StringFileInfo\\%04x%04x\\%ls", translation->language, translation->codePage, name);
        if (VerQueryValueW(info.data(), key, &data, &length) && length > 0) {
            std::printf("%s=%s\n", narrow(name).c_str(), narrow(static_cast<const wchar_t*>(data)).c_str());
        } else {
            std::fprintf(stderr, "no %s\n", narrow(name).c_str());
            complete = false;
        }
    }
    return complete;
}

BOOL CALLBACK firstName(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR found) {
    *reinterpret_cast<LPCWSTR*>(found) = IS_INTRESOURCE(name) ? name : nullptr;
    return FALSE;
}

bool printIcon(const wchar_t* path) {
    HMODULE module = LoadLibraryExW(path, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (module == nullptr) {
        std::fprintf(stderr, "cannot load the program's resources\n");
        return false;
    }
    LPCWSTR group = nullptr;
    EnumResourceNamesW(module, MAKEINTRESOURCEW(14) /* RT_GROUP_ICON */, firstName,
                       reinterpret_cast<LONG_PTR>(&group));
    HRSRC groupInfo = group != nullptr ? FindResourceW(module, group, MAKEINTRESOURCEW(14)) : nullptr;
    auto* directory = groupInfo != nullptr ? static_cast<BYTE*>(LockResource(LoadResource(module, groupInfo))) : nullptr;
    if (directory == nullptr) {
        std::fprintf(stderr, "no icon\n");
        FreeLibrary(module);
        return false;
    }
    // The image Windows picks for each view, decoded at its own size.
    bool complete = true;
    for (const int size : {16, 32, 48, 256}) {
        const int id = LookupIconIdFromDirectoryEx(directory, TRUE, size, size, LR_DEFAULTCOLOR);
        HRSRC imageInfo = FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(3) /* RT_ICON */);
        auto* image =
            imageInfo != nullptr ? static_cast<BYTE*>(LockResource(LoadResource(module, imageInfo))) : nullptr;
        const DWORD bytes = imageInfo != nullptr ? SizeofResource(module, imageInfo) : 0;
        HICON icon = image != nullptr
                         ? CreateIconFromResourceEx(image, bytes, TRUE, 0x00030000, 0, 0, LR_DEFAULTCOLOR)
                         : nullptr;
        ICONINFO iconInfo{};
        BITMAP bitmap{};
        const bool decoded = icon != nullptr && GetIconInfo(icon, &iconInfo) &&
                             GetObjectW(iconInfo.hbmColor, sizeof bitmap, &bitmap) == sizeof bitmap;
        if (decoded) {
            std::printf("Icon %d=%ldx%ld %lu\n", size, bitmap.bmWidth, bitmap.bmHeight, bytes);
            DeleteObject(iconInfo.hbmColor);
            DeleteObject(iconInfo.hbmMask);
        } else {
            std::fprintf(stderr, "the icon for %d pixels does not decode\n", size);
            complete = false;
        }
        if (icon != nullptr) {
            DestroyIcon(icon);
        }
    }
    FreeLibrary(module);
    return complete;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: windows_version_info PROGRAM.exe\n");
        return 2;
    }
    const bool version = printVersion(argv[1]);
    const bool icon = printIcon(argv[1]);
    return version && icon ? 0 : 1;
}
