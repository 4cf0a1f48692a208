// The few file calls whose form differs between Linux and Windows: opening and looking at a
// file by its UTF-8 name, and the open flags only one of them has.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <string_view>

#ifdef _WIN32
#include <io.h>
// Windows has no FIFOs to wait on, no controlling terminal and no sockets among files; the
// flags are nothing there, and a descriptor is kept from child processes by _O_NOINHERIT.
#ifndef O_NONBLOCK
#define O_NONBLOCK 0
#endif
#ifndef O_NOCTTY
#define O_NOCTTY 0
#endif
#ifndef O_CLOEXEC
#define O_CLOEXEC _O_NOINHERIT
#endif
#ifndef S_ISSOCK
#define S_ISSOCK(m) 0
#endif
#endif

namespace xtal::io {

#ifdef _WIN32
// Windows takes both slashes between folders (C:\Users\Name\list.txt, C:/radio/list.txt).
inline constexpr const char* kSeparators = "/\\";
#else
inline constexpr const char* kSeparators = "/";
#endif
inline bool isSeparator(char c) {
    return std::string_view(kSeparators).find(c) != std::string_view::npos;
}

#ifdef _WIN32
// 64-bit sizes: the plain stat of the Windows C library holds a file's size in 32 bits.
using FileStat = struct _stat64;

// Names are UTF-8 in the program; Windows takes them as UTF-16 (the narrow calls would read
// them in the ANSI code page and miss any name outside it). Files open in binary mode, so
// that the reader sees CR LF and Ctrl-Z as they stand.
int openFile(const std::string& path, int flags);
// A UTF-16 text of Windows (an argument, a variable of the environment) as UTF-8.
std::string utf8FromWide(const wchar_t* text);
int statPath(const std::string& path, FileStat* st);
inline int statDescriptor(int fd, FileStat* st) {
    return ::_fstat64(fd, st);
}
// Nothing opens non-blocking on Windows.
inline int blockOnReads(int) {
    return 0;
}
#else
using FileStat = struct stat;

inline int openFile(const std::string& path, int flags) {
    return ::open(path.c_str(), flags);
}
inline int statPath(const std::string& path, FileStat* st) {
    return ::stat(path.c_str(), st);
}
inline int statDescriptor(int fd, FileStat* st) {
    return ::fstat(fd, st);
}
// Reads on `fd` wait again (O_NONBLOCK cleared); -1 with errno when that fails.
inline int blockOnReads(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0) return -1;
    return ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
}
#endif

}  // namespace xtal::io
