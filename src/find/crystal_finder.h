// The crystal finder: the reverse of the frequency plan. For a wanted channel it gives the
// crystal that puts each multiplier's transmitter or receiver on it, and picks from a crystal
// list the crystals that come within a tolerance of one. The command line and the window both
// ask this one engine, so they show the same texts for the same inputs.
//
//   FinderSettings (channel, shift, multipliers, IFs, tolerance)
//     -> CrystalFinder: roles, and one CrystalNeed per multiplier and role
//     -> add(list crystal) ... -> CrystalMatch rows, sorted by the pull they need
//     -> needTexts / matchTexts: the cells as the table would write them
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "freq_plan.h"
#include "number_text.h"
#include "row_writer.h"

namespace xtal {

// The multipliers of the usual transmitter and receiver chains: the window's list and the
// x9, x18, x24, x27, x32 and x36 chains of 2 m and 70 cm radios.
inline constexpr std::array<double, 14> kFinderMultipliers = {1,  2,  3,  4,  6,  8,  9,
                                                              12, 16, 18, 24, 27, 32, 36};
// The IFs of the results table.
inline constexpr std::array<double, 2> kFinderIFs = {kIF1, kIF2};

// A role of the chain's output: the transmitter, or a receiver with one IF and injection.
// The role lies at chain + ifShift, as in the plan (receiver "low" = TX + IF).
struct FinderRole {
    std::string title;   // "TX Freq", "RX 10.7 low", ..., "RX 45 low", "RX 45 High"
    double ifShift = 0;  // 0 for the transmitter, +IF for low and -IF for high injection
    bool transmitter = false;
};

// The transmitter, then a low and a high receiver for each IF in the order given. The
// results table's two IFs keep its exact titles; any other IF is named the same way
// ("RX 45 low", "RX 45 High"), its value written with a full stop as those titles are.
std::vector<FinderRole> finderRoles(std::span<const double> ifs);

struct FinderSettings {
    double target = 0;  // the channel, MHz; the receivers listen on it
    double shift = 0;   // repeater shift, MHz: the transmitter roles are sought on target + shift
    std::vector<double> multipliers{kFinderMultipliers.begin(), kFinderMultipliers.end()};
    std::vector<double> ifs{kFinderIFs.begin(), kFinderIFs.end()};
    double tolerancePpm = 50;
};

// The crystal that puts one role of one multiplier on its channel.
struct CrystalNeed {
    double multiplier = 0;
    std::size_t role = 0;  // index into CrystalFinder::roles()
    double crystal = 0;    // (channel - ifShift) / multiplier, MHz
};

// A crystal of a list that comes near what one need asks.
struct CrystalMatch {
    std::string text;      // the crystal's text as listed
    std::size_t need = 0;  // index into CrystalFinder::needs()
    double crystal = 0;    // the crystal's value
    double pullPpm = 0;    // (needed - crystal) / crystal, ppm: + pulls the crystal up
    double offsetKHz = 0;  // what the role gives with the crystal as it is (unrounded) minus
                           // its channel, kHz
};

class CrystalFinder {
public:
    explicit CrystalFinder(FinderSettings settings);

    const FinderSettings& settings() const { return settings_; }
    const std::vector<FinderRole>& roles() const { return roles_; }
    // Multiplier by multiplier (in the order given), role by role; roles whose crystal would
    // not be positive are left out. Multipliers that are not positive give nothing.
    const std::vector<CrystalNeed>& needs() const { return needs_; }

    // A repeater shift is set: the rows carry the channel each serves.
    bool hasShift() const { return settings_.shift != 0; }
    // The channel a role serves: the target, or target + shift for a transmitter.
    double channel(std::size_t role) const;

    // Adds every need that `crystal` meets within the tolerance. Crystals that are not
    // positive cannot be pulled and match nothing.
    void add(std::string_view text, double crystal);
    std::size_t matchCount() const { return matches_.size(); }

    // The matches by the absolute pull, the smallest first; equal pulls keep list order.
    // Leaves the finder without matches.
    std::vector<CrystalMatch> takeSorted();

    // ---- Rows as texts (TSV and CSV keep the user's separator) -----------------------------

    // Without a list: multiplier, role, crystal (MHz to 1 Hz), and the channel with a shift.
    std::span<const RowColumn> needColumns() const;
    std::vector<std::string> needTexts(const CrystalNeed& need,
                                       const TFormatSettings& fs = FormatSettings) const;

    // With a list: crystal as listed, multiplier, role, the frequency it gives (the text the
    // results table shows for that crystal and multiplier with "Show all"), offset (kHz,
    // three decimals, signed), pull (ppm, two decimals, signed), and the channel with a shift.
    std::span<const RowColumn> matchColumns() const;
    std::vector<std::string> matchTexts(const CrystalMatch& match,
                                        const TFormatSettings& fs = FormatSettings) const;

    // The frequency a role gives with a crystal, as the plan writes it with "Show all": the
    // transmitter value rounded before the IF is added, as "Calculate single" does.
    std::string givesText(double crystal, const CrystalNeed& need,
                          const TFormatSettings& fs = FormatSettings) const;

private:
    FinderSettings settings_;
    std::vector<FinderRole> roles_;
    std::vector<CrystalNeed> needs_;
    std::vector<std::size_t> byCrystal_;  // needs_ indices by ascending crystal
    std::vector<CrystalMatch> matches_;
};

// A number with a fixed count of decimals (ties to even), the user's decimal separator, a
// "+" before a positive value when `plusSign`; a value that rounds to zero is written
// unsigned.
std::string fixedText(long double value, int decimals, bool plusSign = false,
                      const TFormatSettings& fs = FormatSettings);

// Splits a list option ("9,12,18") into its items. Items are separated by commas, or by
// semicolons where the comma is the decimal separator ("10,7;21,4"); blanks around an item
// are the number rules' own business. Empty items stay, so that they fail as numbers.
std::vector<std::string_view> splitNumberList(std::string_view text,
                                              const TFormatSettings& fs = FormatSettings);
// The separator splitNumberList uses with these settings.
char numberListSeparator(const TFormatSettings& fs = FormatSettings);

}  // namespace xtal
