#pragma once

// ICC profiles built by lcms2 for the colour tests (programs that use this link lcms2).

#include <lcms2.h>
#include <vector>

namespace vx::test {

// An RGB profile from primaries, a D65 white and one gamma for every channel.
inline std::vector<char> rgbProfile(cmsCIExyYTRIPLE primaries, double gamma) {
    cmsCIExyY white;
    cmsWhitePointFromTemp(&white, 6504);
    cmsToneCurve* curve = cmsBuildGamma(nullptr, gamma);
    cmsToneCurve* curves[3] = {curve, curve, curve};
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(profile, nullptr, &size);
    std::vector<char> bytes(size);
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsCloseProfile(profile);
    cmsFreeToneCurve(curve);
    return bytes;
}

// Adobe RGB (1998) as lcms2 builds it from its primaries and gamma.
inline std::vector<char> adobeRgbProfile() {
    return rgbProfile({{0.64, 0.33, 1}, {0.21, 0.71, 1}, {0.15, 0.06, 1}}, 563.0 / 256.0);
}

} // namespace vx::test
