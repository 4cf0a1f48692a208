// The program's error kinds: one exception class for each kind of failure a user can meet.
#pragma once

#include <stdexcept>
#include <string>

namespace xtal {

// Base of every failure the program reports; the message is what the error box shows
// (before the full-stop rule of errorBoxText is applied).
class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message) : std::runtime_error(message), message_(message) {}
    // The whole message: what() stops at the first NUL, and a line read from a file may
    // hold NUL bytes.
    const std::string& message() const { return message_; }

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
    EInOutError(int code, const std::string& message) : Error(message), ErrorCode(code) {}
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

}  // namespace xtal
