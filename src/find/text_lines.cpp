// The lines of the finder's files.
#include "text_lines.h"

#include "cancel_check.h"
#include "platform_io.h"

namespace xtal {

void refuseFinderFileKind(unsigned mode) {
    // The words name what it is (the crystal list's reader says only "I/O error 29").
    const char* what = S_ISFIFO(mode)   ? "a FIFO"
                       : S_ISCHR(mode)  ? "a device"
                       : S_ISBLK(mode)  ? "a block device"
                       : S_ISSOCK(mode) ? "a socket"
                                        : "no file of lines";
    throw FinderFileError(0, std::string("not a regular file but ") + what);
}

std::string finderFileErrorText(std::string_view file, const FinderFileError& e) {
    std::string out(file);
    if (e.lineNo > 0) {
        out.push_back(':');
        out.append(std::to_string(e.lineNo));
    }
    out.append(": ");
    out.append(e.message());
    return out;
}

std::string_view trimBlanks(std::string_view text) {
    while (!text.empty() && isLineBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isLineBlank(text.back())) text.remove_suffix(1);
    return text;
}

bool TextLines::next(std::string& line) {
    if (LineReader::next(line)) return true;
    close();  // the descriptor is not held while the caller works on what was read
    return false;
}

void TextLines::setCancel(const std::atomic<bool>* flag) {
    cancel_ = flag;
    if (flag) {
        setBeforeRead([flag] { CancelCheck(flag).now(); });
    } else {
        setBeforeRead({});
    }
}

}  // namespace xtal
