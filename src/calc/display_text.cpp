// Texts from the input made safe to show: escapes for control characters and broken UTF-8,
// long texts shortened in the middle.
#include "display_text.h"

#include <cstdint>

#include "errors.h"
#include "utf8.h"

namespace xtal {

namespace {

// One character of the text: a code point of valid UTF-8, or one byte that is not part of
// any (cp < 0 then).
struct Char {
    int32_t cp;
    std::size_t len;
};

// A byte that starts no well-formed UTF-8 sequence stands alone.
Char decode(std::string_view s, std::size_t i) {
    const Utf8Char c = decodeUtf8(s, i);
    if (c.len == 0) return {-1, 1};
    return {static_cast<int32_t>(c.cp), c.len};
}

void appendHex(std::string& out, const char* prefix, unsigned value, int digits) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += prefix;
    for (int d = digits - 1; d >= 0; --d) out += kHex[(value >> (4 * d)) & 0xF];
}

// Appends one character as it is shown.
void appendShown(std::string& out, std::string_view s, std::size_t i, const Char& c) {
    if (c.cp < 0) {
        appendHex(out, "\\x", static_cast<unsigned char>(s[i]), 2);
        return;
    }
    const auto cp = static_cast<unsigned>(c.cp);
    if (cp < 0x20 || cp == 0x7F) {
        switch (cp) {
            case 0x00:
                out += "\\0";
                return;
            case 0x07:
                out += "\\a";
                return;
            case 0x08:
                out += "\\b";
                return;
            case 0x09:
                out += "\\t";
                return;
            case 0x0A:
                out += "\\n";
                return;
            case 0x0B:
                out += "\\v";
                return;
            case 0x0C:
                out += "\\f";
                return;
            case 0x0D:
                out += "\\r";
                return;
            default:
                appendHex(out, "\\x", cp, 2);
                return;
        }
    }
    // The C1 controls: a terminal may take U+009B for the start of an escape sequence.
    if (cp >= 0x80 && cp <= 0x9F) {
        appendHex(out, "\\u", cp, 4);
        return;
    }
    out.append(s.substr(i, c.len));
}

}  // namespace

std::string displayText(std::string_view text, std::size_t maxChars) {
    std::size_t total = 0;
    for (std::size_t i = 0; i < text.size(); i += decode(text, i).len) ++total;

    std::string out;
    if (total <= maxChars) {
        out.reserve(text.size());
        for (std::size_t i = 0; i < text.size();) {
            const Char c = decode(text, i);
            appendShown(out, text, i, c);
            i += c.len;
        }
        return out;
    }
    const std::size_t head = maxChars / 2;
    const std::size_t tailStart = total - (maxChars - head);
    std::size_t index = 0;
    for (std::size_t i = 0; i < text.size(); ++index) {
        const Char c = decode(text, i);
        if (index == head) out += "\u2026[" + std::to_string(total) + " characters]\u2026";
        if (index < head || index >= tailStart) appendShown(out, text, i, c);
        i += c.len;
    }
    return out;
}

std::string displayMessage(const Error& error) {
    const std::string_view message = error.message();
    std::string out;
    std::size_t begin = 0;
    for (const std::size_t end : error.lineBreaks()) {
        out += displayText(message.substr(begin, end - begin));
        out += '\n';
        begin = end + 1;
    }
    out += displayText(message.substr(begin));
    return out;
}

}  // namespace xtal
