// The band presets.
#include "band_presets.h"

namespace xtal {

const BandPreset* bandPresetHolding(double mhz) {
    for (const BandPreset& band : bandPresets)
        if (band.lower < mhz && mhz < band.upper) return &band;
    return nullptr;
}

const BandPreset* bandPresetBoundedBy(double mhz) {
    for (const BandPreset& band : bandPresets)
        if (mhz == band.lower || mhz == band.upper) return &band;
    return nullptr;
}

std::string bandName(const BandPreset& band, const TFormatSettings& fs) {
    return FloatToStr(band.wavelength, fs) + " " + band.unit;
}

std::string bandRange(const BandPreset& band, const TFormatSettings& fs) {
    return FloatToStr(band.lower, fs) + "-" + FloatToStr(band.upper, fs);
}

}  // namespace xtal
