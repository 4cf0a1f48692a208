// The user's decimal separator.
#include "decimal_separator.h"

#include <QLocale>
#include <QString>

#include "number_text.h"

namespace xtal {

char32_t systemDecimalSeparator() {
    // Counted in code points, not UTF-16 units, so a surrogate pair still passes as one character.
    const QList<uint> points = QLocale::system().decimalPoint().toUcs4();
    return points.size() == 1 ? static_cast<char32_t>(points.front()) : U'.';
}

// Call this before initialCrystalText, which writes with the separator set here.
void applySystemDecimalSeparator() {
    FormatSettings.setDecimalSeparator(systemDecimalSeparator());
}

}  // namespace xtal
