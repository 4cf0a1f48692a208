// UTF-8 in one place: the decoder every reader of text uses to tell well-formed UTF-8 from
// other bytes, and the encoder for the code points the program writes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace xtal {

// One sequence at a position of a text: its code point and its length in bytes; len is 0
// when no well-formed sequence starts there.
struct Utf8Char {
    char32_t cp = 0;
    std::size_t len = 0;
};

// Decodes the sequence at s[i] (i < s.size()) by the table of well-formed UTF-8: no overlong
// form, no surrogate, nothing above U+10FFFF, no sequence cut short by the end of the text.
constexpr Utf8Char decodeUtf8(std::string_view s, std::size_t i) {
    const auto at = [&](std::size_t k) -> unsigned char {
        return i + k < s.size() ? static_cast<unsigned char>(s[i + k]) : 0;
    };
    const auto cont = [](unsigned char b, unsigned char lo = 0x80, unsigned char hi = 0xBF) {
        return b >= lo && b <= hi;
    };
    const unsigned char b0 = at(0);
    if (b0 < 0x80) return {b0, 1};
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        if (!cont(at(1))) return {};
        return {char32_t((b0 & 0x1Fu) << 6 | (at(1) & 0x3Fu)), 2};
    }
    if (b0 >= 0xE0 && b0 <= 0xEF) {
        const unsigned char lo = b0 == 0xE0 ? 0xA0 : 0x80;  // shorter forms are overlong
        const unsigned char hi = b0 == 0xED ? 0x9F : 0xBF;  // 0xED 0xA0.. are surrogates
        if (!cont(at(1), lo, hi) || !cont(at(2))) return {};
        return {char32_t((b0 & 0x0Fu) << 12 | (at(1) & 0x3Fu) << 6 | (at(2) & 0x3Fu)), 3};
    }
    if (b0 >= 0xF0 && b0 <= 0xF4) {
        const unsigned char lo = b0 == 0xF0 ? 0x90 : 0x80;  // shorter forms are overlong
        const unsigned char hi = b0 == 0xF4 ? 0x8F : 0xBF;  // above U+10FFFF
        if (!cont(at(1), lo, hi) || !cont(at(2)) || !cont(at(3))) return {};
        return {char32_t((b0 & 0x07u) << 18 | (at(1) & 0x3Fu) << 12 | (at(2) & 0x3Fu) << 6 |
                         (at(3) & 0x3Fu)),
                4};
    }
    return {};
}

// The one code point the whole text is, 0 when it is anything else (empty, several
// characters, or no well-formed UTF-8).
constexpr char32_t singleUtf8CodePoint(std::string_view s) {
    if (s.empty()) return 0;
    const Utf8Char c = decodeUtf8(s, 0);
    return c.len == s.size() ? c.cp : 0;
}

// True when the bytes are well-formed UTF-8 throughout.
bool isUtf8(std::string_view bytes);

// Writes the UTF-8 of a Unicode scalar value (not a surrogate, at most U+10FFFF) to `out`
// and returns its length, 1 to 4.
constexpr std::size_t encodeUtf8(char32_t cp, char* out) {
    if (cp < 0x80) {
        out[0] = static_cast<char>(cp);
        return 1;
    }
    if (cp < 0x800) {
        out[0] = static_cast<char>(0xC0 | (cp >> 6));
        out[1] = static_cast<char>(0x80 | (cp & 0x3F));
        return 2;
    }
    if (cp < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (cp >> 12));
        out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (cp & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (cp >> 18));
    out[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (cp & 0x3F));
    return 4;
}

}  // namespace xtal
