// Windows: what the program sets up before it reads its command line.
#pragma once

namespace cli {

// Replaces argc and argv by the command line in UTF-8, and puts standard input, output and
// error in binary mode.
void startWindowsConsole(int& argc, char**& argv);

}  // namespace cli
