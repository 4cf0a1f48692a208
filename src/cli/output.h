// Standard output in large blocks, and the messages of standard error: what every mode of
// xtalplan-cli writes with.
#pragma once

#include <string>
#include <string_view>

#include "errors.h"

namespace cli {

inline constexpr const char* kName = "xtalplan-cli";

// A failed write of standard output (a full disk, a closed pipe with SIGPIPE ignored).
struct WriteFailed {
    int err;
};

// Output goes out in large blocks: a million-row run must not make a system call a row.
class Out {
public:
    std::string& buffer() { return buf_; }
    void maybeFlush() {
        if (buf_.size() >= 1 << 16) flush();
    }
    void put(std::string_view s) {
        buf_.append(s);
        maybeFlush();
    }
    // Throws WriteFailed when the text cannot be written.
    void flush();
    // The last flush, and the close that reports what the system could only say then.
    void finish();

private:
    std::string buf_;
};

// A mistake in the command line: told with the pointer to --help, exit status 2.
struct UsageError {
    std::string why;
};

// An input that cannot be read (an option's number, a file): told after its context, exit
// status 1.
struct InputFault {
    std::string context;
    std::string message;
};

void putLine(const std::string& text);

// What goes to standard error quotes the input (a line, an argument, a path): shown through
// displayText, so no byte of it reaches the terminal as a control and no line floods it.
std::string shown(std::string_view text);

// The error's message as the error box shows it, after its context ("PATH:LINE", "--lower",
// nothing for a crystal given as an argument).
void reportError(const std::string& context, const std::string& message);
void reportError(const std::string& context, const xtal::Error& e);

// Tells the usage error; returns its exit status, 2.
int usageError(const std::string& why);

std::string lineContext(const std::string& path, int64_t lineNo);

}  // namespace cli
