// The crystal finder: the reverse of the frequency plan. For a wanted channel it gives the
// crystal that puts each multiplier's transmitter or receiver on it, and picks from a crystal
// list the crystals that come within a tolerance of one.
//
//   target (MHz) -> crystalsFor -> one CrystalNeed per multiplier and role
//   list crystals -> CrystalMatcher::add -> CrystalMatch rows, sorted by the pull they need
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "number_text.h"
#include "row_writer.h"

namespace xtal {

// A role of the chain's output: the transmitter, or a receiver with one IF and injection.
// The role lies at chain + shift, as in the plan (receiver "low" = TX + IF).
struct FinderRole {
    std::string_view title;  // the results table's column title
    double shift;            // 0, +10.7, -10.7, +21.4, -21.4
};
inline constexpr std::size_t kRoleCount = 5;
extern const std::array<FinderRole, kRoleCount> kFinderRoles;

// The multipliers of the window's list.
inline constexpr std::array<double, 8> kFinderMultipliers = {1, 2, 3, 4, 6, 8, 12, 16};

// The crystal that puts one role of one multiplier on the target.
struct CrystalNeed {
    double multiplier = 0;
    std::size_t role = 0;  // index into kFinderRoles
    double crystal = 0;    // (target - shift) / multiplier, MHz
};

// For each multiplier (in the given order) and each role (in column order), the crystal the
// target needs; roles whose crystal would not be positive are left out.
std::vector<CrystalNeed> crystalsFor(double target, std::span<const double> multipliers);

// A crystal of a list that comes near the target with one multiplier and role.
struct CrystalMatch {
    std::string text;  // the crystal's text as listed
    double multiplier = 0;
    std::size_t role = 0;
    double gives = 0;      // what the role gives with the crystal as it is, MHz
    double offsetKHz = 0;  // gives - target, kHz
    double pullPpm = 0;    // (needed - crystal) / crystal, ppm: + pulls the crystal up
};

// Collects the matches of a crystal list, crystal by crystal.
class CrystalMatcher {
public:
    CrystalMatcher(double target, std::span<const double> multipliers, double tolerancePpm);

    // Adds every multiplier and role for which `crystal` lies within the tolerance of what
    // the target needs. Crystals that are not positive cannot be pulled and match nothing.
    void add(std::string_view text, double crystal);

    // The matches by the absolute pull, the smallest first; equal pulls keep list order.
    std::vector<CrystalMatch> sorted() const;

private:
    std::vector<CrystalNeed> needs_;
    double target_;
    double tolerancePpm_;
    std::vector<CrystalMatch> matches_;
};

// ---- Rows as texts, for the row writer -----------------------------------------------------

// A number with a fixed count of decimals (ties to even), the user's decimal separator, a
// "+" before a positive value when `plusSign`; a value that rounds to zero is written
// unsigned.
std::string fixedText(long double value, int decimals, bool plusSign = false,
                      const TFormatSettings& fs = FormatSettings);

// Without a list: multiplier, role, crystal (six decimals).
extern const std::array<RowColumn, 3> kNeedColumns;
std::array<std::string, 3> needTexts(const CrystalNeed& need,
                                     const TFormatSettings& fs = FormatSettings);

// With a list: crystal as listed, multiplier, role, frequency (three decimals, as the table
// writes it), offset (kHz, three decimals, signed), pull (ppm, two decimals, signed).
extern const std::array<RowColumn, 6> kMatchColumns;
std::array<std::string, 6> matchTexts(const CrystalMatch& match,
                                      const TFormatSettings& fs = FormatSettings);

}  // namespace xtal
