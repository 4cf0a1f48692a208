// The error box's text rule.
#include "errors.h"

namespace xtal {

Error::Error(const MessageLines& message) : std::runtime_error(std::string()) {
    for (const std::string& line : message.lines) {
        if (&line != &message.lines.front()) {
            // Taken before the newline is appended, so the offset names the break itself: "ab" and
            // "c" give 2, and displayMessage resumes at 3.
            lineBreaks_.push_back(message_.size());
            message_ += '\n';
        }
        message_ += line;
    }
}

bool errorBoxAddsFullStop(std::string_view message) {
    // Without the cast, a UTF-8 byte of 0x80 or more would compare as negative where char is
    // signed, and get no full stop.
    return !message.empty() && static_cast<unsigned char>(message.back()) > '.';
}

std::string errorBoxText(const std::string& message) {
    if (errorBoxAddsFullStop(message)) return message + '.';
    return message;
}

}  // namespace xtal
