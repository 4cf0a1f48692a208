// The user's decimal separator, taken by the core's own rule and put into the core.
#pragma once

#include <QString>

namespace xtal {

// Puts the separator of the user's locale, as the C library reads it (LC_ALL, LC_NUMERIC,
// LANG; one character, else the full stop), into the core's FormatSettings, which every
// number text is read and written by. xtalplan-cli reads it the same way, so the window and
// the command line never disagree, also where LANG names a locale that is not generated
// (the C library then falls back to C, with the full stop).
void applySystemDecimalSeparator();

// The crystal field's text at start-up and after "Clear grid": 36.83333 written with the
// separator now in FormatSettings, so that the window's own example always calculates.
QString initialCrystalText();

}  // namespace xtal
