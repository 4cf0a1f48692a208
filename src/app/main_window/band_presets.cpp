// The band presets.
#include "band_presets.h"

namespace xtal {

const BandPreset* bandPresetHolding(double mhz) {
    const BandPreset* narrowest = nullptr;
    // Only a strictly narrower band replaces the one found, so the earlier entry wins a tie: 435
    // first takes 430-450, then 430-440.
    for (const BandPreset& band : bandPresets)
        if (band.lower < mhz && mhz < band.upper &&
            (!narrowest || band.upper - band.lower < narrowest->upper - narrowest->lower))
            narrowest = &band;
    return narrowest;
}

// Compares exactly and returns the first hit in table order: 144 gives 144-148, while 146 gives
// 144-146 although it also lies inside 144-148.
const BandPreset* bandPresetBoundedBy(double mhz) {
    for (const BandPreset& band : bandPresets)
        if (mhz == band.lower || mhz == band.upper) return &band;
    return nullptr;
}

std::string bandName(const BandPreset& band, const TFormatSettings& fs) {
    std::string name = FloatToStr(band.wavelength, fs) + " " + band.unit;
    if (*band.qualifier) name += std::string(" ") + band.qualifier;
    return name;
}

std::string bandRange(const BandPreset& band, const TFormatSettings& fs) {
    return FloatToStr(band.lower, fs) + "-" + FloatToStr(band.upper, fs);
}

}  // namespace xtal
