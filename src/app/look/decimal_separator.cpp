// The user's decimal separator.
#include "decimal_separator.h"

#include "number_text.h"

namespace xtal {

void applySystemDecimalSeparator() {
    FormatSettings.setDecimalSeparator(localeDecimalSeparator());
}

// The separator is read afresh on each call, so applySystemDecimalSeparator has to run first for
// the locale's to show; a comma gives 36,83333.
QString initialCrystalText() {
    const std::string_view sep = FormatSettings.separator();
    return QStringLiteral("36") +
           QString::fromUtf8(sep.data(), static_cast<qsizetype>(sep.size())) +
           QStringLiteral("83333");
}

}  // namespace xtal
