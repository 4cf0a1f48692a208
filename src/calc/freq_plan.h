// The frequency plan: from a crystal, a multiplier and a band to the transmitter and four
// receiver frequencies, as texts, and the row they add to the results table.
#pragma once

#include <array>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

#include "number_text.h"
#include "results_table.h"

namespace xtal {

// The text shown for a value outside the band.
inline constexpr std::string_view kNotApplicable = " N/A ";

// The IF shifts: the doubles nearest to 10.7 and 21.4.
inline constexpr double kIF1 = 10.7;
inline constexpr double kIF2 = 21.4;

// TXfreq + IFshift, summed in extended precision and stored as double.
double CalcFreq(double TXfreq, double IFshift);

// The inputs as the window holds them. comboNo 1 means "Show all"; any other value,
// -1 (nothing chosen) included, means "Show useful".
struct PlanInput {
    std::string_view crystal;     // Edit1
    std::string_view lower;       // Edit3
    std::string_view upper;       // Edit4
    std::string_view multiplier;  // ComboBox1
    int32_t comboNo = -1;         // ComboBox2's item index
};

// The five output texts in field order Edit2, Edit5, Edit6, Edit7, Edit8.
struct PlanResult {
    std::array<std::string, 5> fields;
    bool OKtoPrint = false;
};

// The band, multiplier and display mode read once for many crystals (a crystal list run):
// the same values every calculation would read, or the error reading them gave.
struct PlanSettings {
    double LowerF = 0;
    double UpperF = 0;
    double Multiplier = 0;
    int32_t comboNo = -1;
    std::exception_ptr error;  // thrown after the crystal is read, as a calculation would
};
PlanSettings preparePlanSettings(std::string_view lower, std::string_view upper,
                                 std::string_view multiplier, int32_t comboNo,
                                 const TFormatSettings& fs = FormatSettings);
PlanResult calculatePlan(std::string_view crystal, const PlanSettings& settings,
                         const TFormatSettings& fs = FormatSettings);
PlanResult calculateSingle(std::string_view crystal, const PlanSettings& settings,
                           ResultsTable& table, const TFormatSettings& fs = FormatSettings);

// The calculation alone. Throws EConvertError / EOverflow (inputs read in the order
// crystal, lower, upper, multiplier) before anything is produced.
PlanResult calculatePlan(const PlanInput& in, const TFormatSettings& fs = FormatSettings);

// "Calculate single" without the window: calculates and, when a value was shown, appends
// the row (crystal text as given, then the five fields). On error nothing changes.
PlanResult calculateSingle(const PlanInput& in, ResultsTable& table,
                           const TFormatSettings& fs = FormatSettings);

}  // namespace xtal
