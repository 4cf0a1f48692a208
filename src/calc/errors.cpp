// The error box's text rule.
#include "errors.h"

namespace xtal {

bool errorBoxAddsFullStop(std::string_view message) {
    return !message.empty() && static_cast<unsigned char>(message.back()) > '.';
}

std::string errorBoxText(const std::string& message) {
    if (errorBoxAddsFullStop(message)) return message + '.';
    return message;
}

}  // namespace xtal
