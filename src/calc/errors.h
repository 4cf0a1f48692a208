// The program's error kinds: one exception class for each kind of failure a user can meet.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace xtal {

// The lines of a message that has more than one of the program's own: a heading, then the
// reason on a line of its own under it.
struct MessageLines {
    std::vector<std::string> lines;
};

// Base of every failure the program reports; the message is what the error box shows
// (before the full-stop rule of errorBoxText is applied).
class Error : public std::runtime_error {
public:
    // The message is held once, here, and what() reads it: a message quoting a line of a
    // hundred megabytes must not be kept twice (runtime_error would keep its own copy).
    explicit Error(std::string message)
        : std::runtime_error(std::string()), message_(std::move(message)) {}
    // A message of several lines, joined by line breaks. Those breaks are the message's own
    // structure and show as breaks; a break within a line is quoted from the input and shows
    // as an escape, as its other control characters do.
    explicit Error(const MessageLines& message);
    // The whole message: what() stops at the first NUL, and a line read from a file may
    // hold NUL bytes.
    const std::string& message() const { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }
    // Where in message() the message's own line breaks stand, in order; empty for a message
    // of one line.
    const std::vector<std::size_t>& lineBreaks() const { return lineBreaks_; }

private:
    std::string message_;
    std::vector<std::size_t> lineBreaks_;
};

// A text that is not a number.
class EConvertError : public Error {
public:
    using Error::Error;
};

// A number too large for a double.
class EOverflow : public Error {
public:
    using Error::Error;
};

// A file could not be opened or read. ErrorCode is the Windows-style error number the
// message was chosen by (2 not found, 3 path not found, 4 too many files, 5 access denied),
// or the system's own errno for anything else.
class EInOutError : public Error {
public:
    EInOutError(int code, std::string message) : Error(std::move(message)), ErrorCode(code) {}
    int ErrorCode;
};

// A printing failure ("Printing in progress", "Printer selected is not valid", ...).
class EPrinter : public Error {
public:
    using Error::Error;
};

// The help system could not serve a request.
class EHelpSystemException : public Error {
public:
    using Error::Error;
};

// The text an error box shows for a message: a full stop is appended when the last
// character's code lies above that of the full stop (so "x" gets one, "x." or "x)" not).
std::string errorBoxText(const std::string& message);
// Whether that rule appends the full stop to the message.
bool errorBoxAddsFullStop(std::string_view message);

}  // namespace xtal
