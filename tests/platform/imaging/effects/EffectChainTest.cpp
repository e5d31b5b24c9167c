// Effects in a row: results left to be computed on demand (lookup tables, grey results) give the
// same samples as results computed into memory after every step, and hold less memory.

#include "Probe.h"

#include "platform/imaging/Effects.h"
#include "platform/imaging/Loader.h"

#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace vx::imaging {
namespace {

using test::maxDifference;
using test::vipsOf;

using Step = std::function<Status(Image&)>;

const Step brighter = [](Image& i) { return adjustBrightness(i, 10); };
const Step darker = [](Image& i) { return adjustBrightness(i, -30); };
const Step steeper = [](Image& i) { return adjustContrast(i, 20); };
const Step gamma = [](Image& i) { return adjustGamma(i, 35); };
const Step nearest = [](Image& i) { return blackAndWhite(i, BlackAndWhiteMode::Nearest); };
const Step dither = [](Image& i) { return blackAndWhite(i, BlackAndWhiteMode::OrderedDither); };
const Step blurred = [](Image& i) { return blur(i, 2); };
const Step swirled = [](Image& i) { return swirl(i, 40); };

struct Chain {
    const char* name;
    std::vector<Step> steps;
};

const std::vector<Chain>& chains() {
    static const std::vector<Chain> list = {
        {"brightness, contrast, grayscale", {brighter, steeper, grayscale}},
        {"more lookups in a row than are stacked",
         {brighter, steeper, gamma, negative, darker, steeper, gamma}},
        {"an area effect after lookups", {steeper, blurred, gamma}},
        {"a pixel move after lookups and a grey result", {negative, grayscale, swirled, gamma}},
        {"a colour effect after lookups", {darker, sepia, negative}},
        {"grey results one after another", {grayscale, brighter, nearest, dither, gamma}},
    };
    return list;
}

struct Kind {
    const char* name;
    int bands;
    int bits;
};

const Kind kinds[] = {{"grey8", 1, 8}, {"greyAlpha8", 2, 8}, {"rgb8", 3, 8}, {"rgba16", 4, 16}};

TEST(EffectChain, SameSamplesAsComputingEveryStepIntoMemory) {
    for (const Kind& kind : kinds) {
        const Image original = makeSamplePhoto(300, 200, kind.bands, kind.bits);
        for (const Chain& chain : chains()) {
            SCOPED_TRACE(std::string(chain.name) + " on " + kind.name);
            Image chained = original;
            Image stepwise = original;
            for (const Step& step : chain.steps) {
                ASSERT_TRUE(step(chained));
                ASSERT_TRUE(step(stepwise));
                auto decoded = materialize(stepwise);
                ASSERT_TRUE(decoded) << decoded.error();
                stepwise = decoded.value();
            }
            ASSERT_EQ(chained.bands(), stepwise.bands());
            EXPECT_EQ(vipsOf(chained).format(), vipsOf(stepwise).format());
            EXPECT_EQ(vipsOf(chained).interpretation(), vipsOf(stepwise).interpretation());
            EXPECT_EQ(maxDifference(chained, stepwise), 0);
        }
    }
}

// libvips' tracked pixel memory once it has stopped changing: worker threads of earlier
// computations let their strip buffers go a little after those computations return.
std::size_t settledMemory() {
    std::size_t last = vips_tracked_get_mem();
    for (int stillFor = 0, tries = 0; stillFor < 5 && tries < 200; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const std::size_t now = vips_tracked_get_mem();
        stillFor = now == last ? stillFor + 1 : 0;
        last = now;
    }
    return last;
}

// The pixel memory that the result of `work` on the photo holds of its own: what libvips has
// allocated while the result lives, less what it has once the result and the operation cache
// that may refer to it are gone.
std::size_t heldBy(const std::function<void(Image&)>& work, const Image& photo) {
    std::size_t withResult = 0;
    {
        Image result = photo;
        work(result);
        withResult = settledMemory();
    }
    const int cached = vips_cache_get_max();
    vips_cache_set_max(0); // empties the cache
    vips_cache_set_max(cached);
    return withResult - settledMemory();
}

TEST(EffectChain, LookupsHoldNoPictureAndAGreyResultAThird) {
    // Narrow and tall: libvips' strip buffers, as wide as the picture, stay small beside it.
    constexpr int width = 500, height = 24000;
    auto photo = materialize(makeSamplePhoto(width, height, 3, 8));
    ASSERT_TRUE(photo) << photo.error();
    const std::size_t picture = std::size_t(width) * height * 3;

    const std::size_t lookups = heldBy(
        [](Image& i) {
            for (const Step& step : std::vector<Step>{brighter, steeper, gamma, negative})
                ASSERT_TRUE(step(i));
        },
        photo.value());
    EXPECT_LT(lookups, picture / 20);

    const std::size_t grey = heldBy(
        [](Image& i) {
            ASSERT_TRUE(brighter(i));
            ASSERT_TRUE(steeper(i));
            ASSERT_TRUE(grayscale(i));
        },
        photo.value());
    // The grey plane; a result computed into memory would hold a whole picture.
    EXPECT_GE(grey, picture / 3);
    EXPECT_LT(grey, picture / 2);
}

} // namespace
} // namespace vx::imaging
