#include "Probe.h"

#include "platform/imaging/Effects.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace vx::imaging {
namespace {

using test::maxDifference;
using test::meanDifference;
using test::vipsOf;

struct Kind {
    const char* name;
    int bands;
    int bits;
};

const Kind kinds[] = {{"grey8", 1, 8},   {"greyAlpha8", 2, 8}, {"rgb8", 3, 8},   {"rgba8", 4, 8},
                      {"grey16", 1, 16}, {"rgb16", 3, 16},     {"rgba16", 4, 16}};

struct Effect {
    const char* name;
    std::function<Status(Image&)> apply;
    bool needsColour = false; // changes nothing on grey pictures by its nature
};

const std::vector<Effect>& effects() {
    static const std::vector<Effect> list = {
        {"brightness", [](Image& i) { return adjustBrightness(i, 40); }},
        {"contrast", [](Image& i) { return adjustContrast(i, 40); }},
        {"gamma", [](Image& i) { return adjustGamma(i, -40); }},
        {"colorBalance", [](Image& i) { return adjustColorBalance(i, 40, -20, 10); }},
        {"hue", [](Image& i) { return adjustHueSaturationLuminosity(i, 30, 0, 0); }, true},
        {"saturation", [](Image& i) { return adjustHueSaturationLuminosity(i, 0, 50, 0); }, true},
        {"luminosity", [](Image& i) { return adjustHueSaturationLuminosity(i, 0, 0, 30); }},
        {"nearest", [](Image& i) { return blackAndWhite(i, BlackAndWhiteMode::Nearest); }},
        {"orderedDither",
         [](Image& i) { return blackAndWhite(i, BlackAndWhiteMode::OrderedDither); }},
        {"burke", [](Image& i) { return blackAndWhite(i, BlackAndWhiteMode::Burke); }},
        {"soften", [](Image& i) { return soften(i, 50); }},
        {"swirl", [](Image& i) { return swirl(i, 50); }},
        {"twirl", [](Image& i) { return twirl(i, 50); }},
        {"horizontalWave", [](Image& i) { return horizontalWave(i, 30, 50); }},
        {"verticalWave", [](Image& i) { return verticalWave(i, 30, 50); }},
        {"blur", [](Image& i) { return blur(i); }},
        {"aqua", [](Image& i) { return aqua(i); }},
        {"sharpen", [](Image& i) { return sharpen(i); }},
        {"smooth", [](Image& i) { return smooth(i); }},
        {"noise", [](Image& i) { return noise(i); }},
        {"mirrorRounded", [](Image& i) { return mirrorRounded(i); }},
        {"dilate", [](Image& i) { return dilate(i); }},
        {"erode", [](Image& i) { return erode(i); }},
        {"edgeEnhance", [](Image& i) { return edgeEnhance(i); }},
        {"emboss", [](Image& i) { return emboss(i, argbColor(255, 128, 128, 128)); }},
        {"fire", fire},
        {"sepia", sepia},
        {"relief", relief},
        {"scanLine", scanLine},
        {"grayscale", grayscale, true},
        {"negative", negative},
        {"diffuse", diffuse},
        {"pixelize", pixelize},
        {"redEye", redEyeCorrection, true},
        {"despeckle", despeckle},
    };
    return list;
}

TEST(Effects, EveryEffectChangesThePictureAndKeepsSizeAlphaAndDepth) {
    for (const Kind& kind : kinds) {
        const Image original = makeSamplePhoto(240, 160, kind.bands, kind.bits);
        for (const Effect& effect : effects()) {
            SCOPED_TRACE(std::string(effect.name) + " on " + kind.name);
            Image image = original;
            ASSERT_TRUE(effect.apply(image));
            // Compute every pixel: a failure would only show here.
            ASSERT_NO_THROW(vipsOf(image).avg());
            EXPECT_EQ(image.width(), original.width());
            EXPECT_EQ(image.height(), original.height());
            EXPECT_EQ(image.hasAlpha(), original.hasAlpha());
            EXPECT_EQ(image.bitsPerSample(), original.bitsPerSample());
            if (kind.bands >= 3 || !effect.needsColour) {
                if (image.bands() == original.bands()) {
                    EXPECT_GT(maxDifference(image, original), 0);
                }
            }
            if (original.hasAlpha() && image.bands() == original.bands()) {
                // Effects that do not move pixels leave the alpha band as it was.
                const vips::VImage a = vipsOf(image).extract_band(image.bands() - 1);
                const vips::VImage b = vipsOf(original).extract_band(original.bands() - 1);
                const std::string name = effect.name;
                const bool moves = name == "swirl" || name == "twirl" || name == "horizontalWave" ||
                                   name == "verticalWave" || name == "mirrorRounded" ||
                                   name == "diffuse" || name == "pixelize";
                if (!moves) {
                    EXPECT_EQ((a.cast(VIPS_FORMAT_DOUBLE) - b).abs().max(), 0);
                }
            }
        }
    }
}

TEST(Effects, ColourEffectsTurnGreyIntoRgb) {
    for (auto effect : {fire, sepia}) {
        Image image = makeSamplePhoto(64, 48, 2, 8);
        ASSERT_TRUE(effect(image));
        EXPECT_EQ(image.bands(), 4);
        EXPECT_TRUE(image.hasAlpha());
    }
}

TEST(Effects, ZeroLevelsLeaveThePictureUnchanged) {
    const std::vector<std::pair<const char*, std::function<Status(Image&)>>> zeros = {
        {"brightness", [](Image& i) { return adjustBrightness(i, 0); }},
        {"contrast", [](Image& i) { return adjustContrast(i, 0); }},
        {"gamma", [](Image& i) { return adjustGamma(i, 0); }},
        {"colorBalance", [](Image& i) { return adjustColorBalance(i, 0, 0, 0); }},
        {"hueSaturation", [](Image& i) { return adjustHueSaturationLuminosity(i, 0, 0, 0); }},
        {"soften", [](Image& i) { return soften(i, 0); }},
        {"swirl", [](Image& i) { return swirl(i, 0); }},
        {"twirl", [](Image& i) { return twirl(i, 0); }},
        {"horizontalWave", [](Image& i) { return horizontalWave(i, 0, 0); }},
        {"verticalWave", [](Image& i) { return verticalWave(i, 0, 0); }},
        // A wave without height has no amplitude.
        {"flatWave", [](Image& i) { return horizontalWave(i, 50, 0); }},
    };
    const Image original = makeSamplePhoto(120, 80, 4, 8);
    for (const auto& [name, apply] : zeros) {
        SCOPED_TRACE(name);
        Image image = original;
        ASSERT_TRUE(apply(image));
        EXPECT_EQ(maxDifference(image, original), 0);
    }
}

TEST(Effects, HigherLevelsChangeMore) {
    const std::vector<std::pair<const char*, std::function<Status(Image&, int)>>> levels = {
        {"brightness", adjustBrightness},
        {"contrast", adjustContrast},
        {"gamma", adjustGamma},
        {"soften", soften},
        {"swirl", [](Image& i, int v) { return swirl(i, float(v)); }},
        {"twirl", [](Image& i, int v) { return twirl(i, float(v)); }},
        {"wave", [](Image& i, int v) { return horizontalWave(i, 30, v); }},
        {"saturation", [](Image& i, int v) { return adjustHueSaturationLuminosity(i, 0, v, 0); }},
        {"luminosity", [](Image& i, int v) { return adjustHueSaturationLuminosity(i, 0, 0, v); }},
    };
    const Image original = makeSamplePhoto(160, 120);
    for (const auto& [name, apply] : levels) {
        SCOPED_TRACE(name);
        Image weak = original, strong = original;
        ASSERT_TRUE(apply(weak, 20));
        ASSERT_TRUE(apply(strong, 80));
        EXPECT_LT(meanDifference(weak, original), meanDifference(strong, original));
    }
}

TEST(Effects, BlackAndWhiteGivesOnlyBlackAndWhiteAndDithersKeepTheTone) {
    // A flat grey of a quarter brightness: thresholding makes it black, dithering about a
    // quarter white.
    for (auto mode :
         {BlackAndWhiteMode::Nearest, BlackAndWhiteMode::OrderedDither, BlackAndWhiteMode::Burke}) {
        Image image = test::solid(64, 64, {64, 64, 64});
        ASSERT_TRUE(blackAndWhite(image, mode));
        const vips::VImage v = vipsOf(image);
        const vips::VImage notBinary = (v > 0) & (v < 255);
        EXPECT_EQ(notBinary.max(), 0);
        const double whiteShare = v.avg() / 255.0;
        if (mode == BlackAndWhiteMode::Nearest)
            EXPECT_EQ(whiteShare, 0);
        else
            EXPECT_NEAR(whiteShare, 0.25, 0.03);
    }
}

TEST(Effects, OneEffectByItsLook) {
    Image negativeImage = test::solid(8, 8, {10, 100, 250});
    ASSERT_TRUE(negative(negativeImage));
    EXPECT_EQ(test::pixel(negativeImage, 3, 3), (std::vector<double>{245, 155, 5}));

    Image greyImage = test::solid(8, 8, {200, 100, 0});
    ASSERT_TRUE(grayscale(greyImage));
    const auto g = test::pixel(greyImage, 0, 0);
    EXPECT_EQ(g[0], g[1]);
    EXPECT_EQ(g[1], g[2]);
    EXPECT_NEAR(g[0], 0.299 * 200 + 0.587 * 100, 1);

    Image red = test::solid(8, 8, {220, 40, 30});
    ASSERT_TRUE(redEyeCorrection(red));
    EXPECT_LT(test::pixel(red, 0, 0)[0], 60);

    Image balance = test::solid(4, 4, {100, 100, 100});
    ASSERT_TRUE(adjustColorBalance(balance, 50, -50, 300));
    EXPECT_EQ(test::pixel(balance, 0, 0), (std::vector<double>{150, 50, 255}));
}

// Hue / Saturation applies its three steps in one pass; the result must be the hue turn, then
// the saturation around the turned colour's grey, then the lightening, as separate steps give.
TEST(Effects, HueSaturationIsTheTurnThenTheSaturationThenTheLightening) {
    // Half a turn (cosine -1, sine 0), saturation 40 (1.6 times), lightness 25 (a fifth).
    const double turn[3][3] = {
        {-0.402, 1.174, 0.228}, {0.598, 0.174, 0.228}, {0.599, 1.175, -0.772}};
    const double in[3] = {200, 100, 50};
    double c[3];
    for (int row = 0; row < 3; ++row)
        c[row] = turn[row][0] * in[0] + turn[row][1] * in[1] + turn[row][2] * in[2];
    const double grey = 0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2];
    Image image = test::solid(4, 4, {in[0], in[1], in[2]});
    ASSERT_TRUE(adjustHueSaturationLuminosity(image, 50, 40, 25));
    const auto out = test::pixel(image, 1, 1);
    for (int band = 0; band < 3; ++band) {
        const double saturated = grey + (c[band] - grey) * 1.6;
        EXPECT_NEAR(out[band], saturated + (255 - saturated) * 0.2, 1.0) << band;
    }
}

TEST(Effects, RemoveBorderCropsAUniformFrame) {
    Image image = makeSamplePhoto(100, 60);
    vips::VImage framed = vipsOf(image).embed(
        7, 5, 114, 75,
        vips::VImage::option()->set("background", std::vector<double>{255, 255, 255}));
    Image withFrame = detail::ImageAccess::wrap(framed.copy_memory());
    ASSERT_TRUE(removeBorder(withFrame));
    EXPECT_NEAR(withFrame.width(), 100, 2);
    EXPECT_NEAR(withFrame.height(), 60, 2);

    Image plain = test::solid(20, 20, {9, 9, 9});
    ASSERT_TRUE(removeBorder(plain));
    EXPECT_EQ(plain.width(), 20);
}

} // namespace
} // namespace vx::imaging
