// Standard output in blocks, and the messages of standard error.
#include "output.h"

#include <cerrno>
#include <cstdio>

#include "display_text.h"

namespace cli {

void Out::flush() {
    if (!buf_.empty() && std::fwrite(buf_.data(), 1, buf_.size(), stdout) != buf_.size())
        throw WriteFailed{errno};
    // Reached only after a full write; when the write throws, the buffer keeps its text.
    buf_.clear();
    // fwrite may leave bytes in stdio's own buffer, so a full disk can first show here.
    if (std::fflush(stdout) != 0) throw WriteFailed{errno};
}

void Out::finish() {
    flush();
    // Nothing can be written to stdout after this, so finish comes last.
    if (std::fclose(stdout) != 0) throw WriteFailed{errno};
}

void putLine(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stderr);
}

std::string shown(std::string_view text) {
    return xtal::displayText(text);
}

void reportError(const std::string& context, const std::string& message) {
    std::string line = std::string(kName) + ": ";
    if (!context.empty()) line += shown(context) + ": ";
    line += shown(message);
    // Decided on the raw message, not on its shown form.
    if (xtal::errorBoxAddsFullStop(message)) line += '.';
    putLine(line + "\n");
}

void reportError(const std::string& context, const xtal::Error& e) {
    reportError(context, e.message());
}

int usageError(const std::string& why) {
    putLine(std::string(kName) + ": " + shown(why) + "\nTry '" + kName + " --help'.\n");
    return 2;
}

// "box.txt" and 12 give "box.txt:12"; the path stays raw here, since shown is applied when the
// context is printed.
std::string lineContext(const std::string& path, int64_t lineNo) {
    return path + ":" + std::to_string(lineNo);
}

}  // namespace cli
