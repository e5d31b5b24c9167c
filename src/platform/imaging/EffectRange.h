#pragma once

#include <algorithm>

namespace vx::imaging {

// The range of a filter setting. The effects clamp their levels to it; the filter catalogue
// offers the user these same ranges, so each is written here once.
struct EffectRange {
    int minimum;
    int maximum;

    constexpr bool contains(long long value) const { return value >= minimum && value <= maximum; }
    constexpr int clamp(int level) const { return std::clamp(level, minimum, maximum); }
    constexpr float clamp(float level) const {
        return std::clamp(level, float(minimum), float(maximum));
    }
};

inline constexpr EffectRange kAdjustmentRange{-100, 100}; // Brightness, Contrast, Gamma
inline constexpr EffectRange kColorShiftRange{-255, 255}; // Color Balance, per channel
// Hue / Saturation, Soften, Swirl, Twirl, and the waves' width and height.
inline constexpr EffectRange kPercentRange{0, 100};
// The passes a user may ask of a pass-count effect (the effects repeat any count they get).
inline constexpr EffectRange kPassRange{0, 10};
// Rotate's degrees either way (a whole turn leaves the picture as it was).
inline constexpr EffectRange kRotationRange{-360, 360};
// Add Border's width in pixels.
inline constexpr EffectRange kBorderWidthRange{0, 50};
// Black and White: 0 applies nothing, then the BlackAndWhiteMode values.
inline constexpr EffectRange kBlackAndWhiteModeRange{0, 3};

} // namespace vx::imaging
