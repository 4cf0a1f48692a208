// Windows: files opened and looked at by their UTF-16 names, in binary mode.
#include <windows.h>

#include <cerrno>

#include "platform_io.h"

namespace xtal::io {

namespace {

// The UTF-16 form of a UTF-8 name; false (errno ENOENT) for bytes that are no UTF-8, which
// no file can be named by.
bool wide(const std::string& path, std::wstring& out) {
    out.clear();
    if (path.empty()) return true;
    const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(),
                                      static_cast<int>(path.size()), nullptr, 0);
    if (n <= 0) {
        errno = ENOENT;
        return false;
    }
    out.resize(static_cast<std::size_t>(n));
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), static_cast<int>(path.size()),
                        out.data(), n);
    return true;
}

}  // namespace

std::string utf8FromWide(const wchar_t* text) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 1) return {};
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
    out.pop_back();  // the terminating zero
    return out;
}

int openFile(const std::string& path, int flags) {
    std::wstring w;
    if (!wide(path, w)) return -1;
    return ::_wopen(w.c_str(), flags | _O_BINARY);
}

int statPath(const std::string& path, FileStat* st) {
    std::wstring w;
    if (!wide(path, w)) return -1;
    return ::_wstat64(w.c_str(), st);
}

}  // namespace xtal::io
