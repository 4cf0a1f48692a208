// Windows: the command line as UTF-8 and standard input, output and error in binary mode.
#include "windows_console.h"

// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform_io.h"

namespace cli {

void startWindowsConsole(int& argc, char**& argv) {
    // Rows leave as they are made: "\n" as on every other system (CSV's own CR LF stays CR
    // LF; text mode would make it CR CR LF), and a list read from "-" keeps its bytes.
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);

    // The C runtime's argv is in the ANSI code page, which loses every character outside it;
    // the UTF-16 command line holds them all.
    int n = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &n);
    if (wide == nullptr) return;  // keep the runtime's arguments
    static std::vector<std::string> args;
    static std::vector<char*> pointers;
    args.clear();
    for (int i = 0; i < n; ++i) args.push_back(xtal::io::utf8FromWide(wide[i]));
    LocalFree(wide);
    pointers.clear();
    for (std::string& a : args) pointers.push_back(a.data());
    pointers.push_back(nullptr);
    argc = n;
    argv = pointers.data();
}

}  // namespace cli
