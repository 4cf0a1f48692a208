// Opening a list, a crystal box or a channel list named on the command line, for both line
// readers (CrystalListReader, TextLines): they open the same three ways.
#pragma once

#include <string>

#include "platform_io.h"

namespace cli {

// `-` is standard input; a FIFO, a terminal or a socket is read as a stream; anything else
// goes through the reader's regular-file checks (and its error messages).
template <class Reader>
Reader openInput(const std::string& path) {
    if (path == "-") return Reader::fromDescriptor(0, path);
    xtal::io::FileStat st{};
    if (xtal::io::statPath(path, &st) == 0 &&
        (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode) || S_ISSOCK(st.st_mode)))
        return Reader::openStream(path);
    return Reader(path);
}

}  // namespace cli
