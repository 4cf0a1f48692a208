// Texts from the input made safe to show: in a terminal, in a message box, in a log.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace xtal {

class Error;

// Texts longer than this many characters are shortened.
inline constexpr std::size_t kDisplayTextMaxChars = 200;

// A message quotes what the user gave it: a line of a file, an argument, a path. Shown as it
// stands, an ESC or BEL byte would drive the terminal (a line of "\x1b[2J" clears it) and a
// line of megabytes would flood it. The text comes back readable and short:
//  - control characters (U+0000..U+001F, U+007F..U+009F) as escapes: \0 \a \b \t \n \v \f
//    \r, \x1b for the other C0 ones and DEL, \u009b for the C1 ones;
//  - each byte that is not part of valid UTF-8 (stray, truncated, overlong, a surrogate,
//    beyond U+10FFFF) as \xNN;
//  - a text of more than `maxChars` characters (a code point or an invalid byte each) as
//    its first and last maxChars/2 characters around "…[N characters]…", N its length.
// Everything else, backslashes included, stays as it is. Reads the text twice and holds
// nothing but the result, whatever the text's length.
std::string displayText(std::string_view text, std::size_t maxChars = kDisplayTextMaxChars);

// An error's message as it is shown: each of the message's own lines (Error::lineBreaks)
// through displayText, joined by line breaks. The message's structure shows as written, and
// only what it quotes is escaped and shortened: a line break quoted from the input included.
std::string displayMessage(const Error& error);

}  // namespace xtal
