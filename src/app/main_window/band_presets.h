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
};

inline constexpr std::array<BandPreset, 6> bandPresets = {{
    {6, "m", 50, 54},
    {4, "m", 70, 70.5},
    {2, "m", 144, 148},
    {1.25, "m", 222, 225},
    {70, "cm", 430, 450},
    {23, "cm", 1240, 1300},
}};

// The preset whose band holds `mhz` by the plan's own test (both bounds excluded), or null.
const BandPreset* bandPresetHolding(double mhz);
// The preset that has `mhz` as its lower or upper bound (so that its band leaves it out), or
// null.
const BandPreset* bandPresetBoundedBy(double mhz);

// "2 m" and "144-148", with the separator of `fs`.
std::string bandName(const BandPreset& band, const TFormatSettings& fs = FormatSettings);
std::string bandRange(const BandPreset& band, const TFormatSettings& fs = FormatSettings);

}  // namespace xtal
