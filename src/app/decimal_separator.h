// The user's decimal separator, taken by the core's own rule and put into the core.
#pragma once

#include <QString>

namespace xtal {

// The separator of the user's locale as the C library reads it (LC_ALL, LC_NUMERIC, LANG):
// one character, else the full stop. xtalplan-cli reads it the same way, so the window and
// the command line never disagree, also where LANG names a locale that is not generated
// (the C library then falls back to C, with the full stop).
char32_t systemDecimalSeparator();

// Puts it into the core's FormatSettings, which every number text is read and written by.
void applySystemDecimalSeparator();

// The crystal field's text at start-up and after "Clear grid": 36.83333 written with the
// separator now in FormatSettings, so that the window's own example always calculates.
QString initialCrystalText();

}  // namespace xtal
