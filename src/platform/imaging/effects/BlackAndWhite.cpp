// Black and white: threshold, ordered (Bayer) dither, Burkes error diffusion.

#include "platform/imaging/Effects.h"
#include "platform/imaging/effects/EffectSupport.h"

#include <algorithm>
#include <vector>

namespace vx::imaging {

using vips::VImage;

// The 8 x 8 Bayer matrix: thresholds spread so that any grey level gives an even pattern.
static VImage bayerThresholds(int width, int height) {
    static const int bayer[8][8] = {
        {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
        {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
        {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
        {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21}};
    std::vector<double> cells;
    for (const auto& row : bayer)
        for (int v : row)
            cells.push_back((v + 0.5) * 255.0 / 64.0);
    VImage tile = VImage::new_matrix(8, 8, cells.data(), 64).cast(VIPS_FORMAT_FLOAT);
    return tile.replicate((width + 7) / 8, (height + 7) / 8).extract_area(0, 0, width, height);
}

// Burkes error diffusion over one grey plane (0..255), in place, to 0 or 255.
static void burkes(float* grey, int width, int height) {
    // Two rows of error, the current and the next, with two cells of slack at each end.
    std::vector<float> err0(width + 4, 0.0f), err1(width + 4, 0.0f);
    for (int y = 0; y < height; ++y) {
        float* row = grey + static_cast<size_t>(y) * width;
        for (int x = 0; x < width; ++x) {
            const float old = row[x] + err0[x + 2];
            const float set = old < 128.0f ? 0.0f : 255.0f;
            const float e = (old - set) / 32.0f;
            row[x] = set;
            err0[x + 3] += e * 8;
            err0[x + 4] += e * 4;
            err1[x + 0] += e * 2;
            err1[x + 1] += e * 4;
            err1[x + 2] += e * 8;
            err1[x + 3] += e * 4;
            err1[x + 4] += e * 2;
        }
        std::swap(err0, err1);
        std::fill(err1.begin(), err1.end(), 0.0f);
    }
}

Status blackAndWhite(Image& image, BlackAndWhiteMode mode) {
    switch (mode) {
    case BlackAndWhiteMode::Nearest:
        return effects::onColourGrey(image, "black and white", [](const VImage& c) {
            return (effects::luma(c) >= 128.0).ifthenelse(255.0, 0.0);
        });
    case BlackAndWhiteMode::OrderedDither:
        return effects::onColourGrey(image, "black and white", [](const VImage& c) {
            return (effects::luma(c) > bayerThresholds(c.width(), c.height()))
                .ifthenelse(255.0, 0.0);
        });
    case BlackAndWhiteMode::Burke:
        return effects::onColour(image, "black and white", [](const VImage& c) {
            // Error diffusion is sequential: compute the grey plane, then walk it in order.
            VImage grey = effects::luma(c).cast(VIPS_FORMAT_FLOAT);
            const int w = grey.width(), h = grey.height();
            size_t bytes = 0;
            auto* plane = static_cast<float*>(grey.write_to_memory(&bytes));
            burkes(plane, w, h);
            // The buffer came from g_malloc; the new image frees it.
            VImage bw = VImage::new_from_memory_steal(plane, bytes, w, h, 1, VIPS_FORMAT_FLOAT);
            return effects::toBands(bw, c.bands());
        });
    }
    return {}; // any other mode applies nothing
}

} // namespace vx::imaging
