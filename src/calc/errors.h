// The program's error kinds: one exception class for each kind of failure a user can meet.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace xtal {

// Base of every failure the program reports; the message is what the error box shows
// (before the full-stop rule of errorBoxText is applied).
class Error : public std::runtime_error {
public:
    // The message is held once, here, and what() reads it: a message quoting a line of a
    // hundred megabytes must not be kept twice (runtime_error would keep its own copy).
    explicit Error(std::string message)
        : std::runtime_error(std::string()), message_(std::move(message)) {}
    // The whole message: what() stops at the first NUL, and a line read from a file may
    // hold NUL bytes.
    const std::string& message() const { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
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
