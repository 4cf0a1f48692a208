// The user's decimal separator, from Qt's view of the system locale into the core.
#pragma once

namespace xtal {

// The system locale's decimal separator when it is one character, else the full stop.
char32_t systemDecimalSeparator();

// Puts it into the core's FormatSettings, which every number text is read and written by.
void applySystemDecimalSeparator();

}  // namespace xtal
