// The amateur bands a crystal radio of this kind covers: the main window's Band menu, and the
// band a crystal handed over from the finder is shown in.
#pragma once

#include <array>
#include <string>

#include "number_text.h"

namespace xtal {

struct BandPreset {
    double wavelength;  // the band's name: 2 for "2 m", 70 for "70 cm"
    const char* unit;   // "m" or "cm"
    double lower;       // MHz, the lowest test frequency
    double upper;       // MHz, the upper test frequency
    // Said after the wavelength where one band has several presets: "Region 1", "FM"; empty
    // for the band as a whole.
    const char* qualifier = "";
};

// The first six are the bands as IARU Region 2 (the Americas) allocates them, named by the
// wavelength alone, as the menu has always shown them; the others follow, so that an item
// keeps its place and its access key. Region 1 (Europe, Africa) allocates less of 2 m and
// 70 cm; 10 m FM is the band's FM segment, the same in every region.
inline constexpr std::array<BandPreset, 9> bandPresets = {{
    {6, "m", 50, 54},
    {4, "m", 70, 70.5},
    {2, "m", 144, 148},
    {1.25, "m", 222, 225},
    {70, "cm", 430, 450},
    {23, "cm", 1240, 1300},
    {10, "m", 29.5, 29.7, "FM"},
    {2, "m", 144, 146, "Region 1"},
    {70, "cm", 430, 440, "Region 1"},
}};

// The narrowest preset whose band holds `mhz` by the plan's own test (both bounds excluded),
// or null: 145.5 MHz lies in 2 m of both regions and takes Region 1's 144-146, so that the
// band set for a frequency is never wider than one that holds it; 147 lies in Region 2's only.
const BandPreset* bandPresetHolding(double mhz);
// The preset that has `mhz` as its lower or upper bound (so that its band leaves it out), or
// null.
const BandPreset* bandPresetBoundedBy(double mhz);

// "2 m", "2 m Region 1", "10 m FM" and "144-148", with the separator of `fs`.
std::string bandName(const BandPreset& band, const TFormatSettings& fs = FormatSettings);
std::string bandRange(const BandPreset& band, const TFormatSettings& fs = FormatSettings);

}  // namespace xtal
