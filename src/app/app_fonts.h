// The faces the window and the printout name, made available to Qt.
#pragma once

namespace xtal {

// Makes the faces the window names available: Wine's Tahoma lives in a folder fontconfig
// does not scan, so its files are registered when no Tahoma is known. Where they are
// missing the nearest sans-serif face stands in, without a word.
void registerFonts();

}  // namespace xtal
