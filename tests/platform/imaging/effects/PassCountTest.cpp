// Pass-count effects: n passes in one call are one pass applied n times, whatever n, and a
// stop asked from another thread ends even a very long one.
#include "Probe.h"

#include "platform/imaging/Effects.h"
#include "platform/imaging/StopScope.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <thread>

using namespace vx::imaging;
using namespace vx::imaging::test;

namespace {

using PassEffect = std::function<Status(Image&, int passes)>;

struct Case {
    const char* name;
    PassEffect apply;
};

const Case kCases[] = {
    {"blur", [](Image& i, int n) { return blur(i, n); }},
    {"aqua", [](Image& i, int n) { return aqua(i, n); }},
    {"sharpen", [](Image& i, int n) { return sharpen(i, n); }},
    {"smooth", [](Image& i, int n) { return smooth(i, n); }},
    {"mirrorRounded", [](Image& i, int n) { return mirrorRounded(i, n); }},
    {"dilate", [](Image& i, int n) { return dilate(i, n); }},
    {"erode", [](Image& i, int n) { return erode(i, n); }},
    {"edgeEnhance", [](Image& i, int n) { return edgeEnhance(i, n); }},
    {"emboss", [](Image& i, int n) { return emboss(i, argbColor(255, 128, 128, 128), n); }},
};

// Photos of every kind the effects take; the narrow one is smaller than a window of many
// passes, the 16-bit one has sums that overflow 32-bit integers in a combined kernel.
struct Photo {
    const char* name;
    int width, height, bands, bits;
};
const Photo kPhotos[] = {
    {"rgb8", 64, 48, 3, 8},
    {"greyAlpha16", 40, 30, 2, 16},
    {"narrow", 50, 7, 3, 8},
};

} // namespace

TEST(PassCounts, TwentyPassesEqualTenPassesTwice) {
    for (const Photo& photo : kPhotos) {
        const Image original = makeSamplePhoto(photo.width, photo.height, photo.bands, photo.bits);
        for (const Case& c : kCases) {
            SCOPED_TRACE(std::string(c.name) + " on " + photo.name);
            Image once = original, twice = original;
            ASSERT_TRUE(c.apply(once, 20)) << c.apply(once, 20).error();
            ASSERT_TRUE(c.apply(twice, 10));
            ASSERT_TRUE(c.apply(twice, 10));
            ASSERT_EQ(once.width(), twice.width());
            ASSERT_EQ(once.height(), twice.height());
            // One level of rounding at most (a 16-bit level is 1/257 of an 8-bit one).
            EXPECT_LE(maxDifference(once, twice), photo.bits == 16 ? 257.0 : 1.0);
            EXPECT_GT(meanDifference(once, original), 0.0);
        }
    }
}

TEST(PassCounts, NoiseGrainAddsUpPassByPass) {
    // Grain is random: 20 passes and 10 passes twice have the same spread, and on mid grey
    // nothing is clipped.
    const Image grey = solid(200, 150, {128, 128, 128});
    Image once = grey, twice = grey;
    ASSERT_TRUE(noise(once, 20));
    ASSERT_TRUE(noise(twice, 10));
    ASSERT_TRUE(noise(twice, 10));
    Image one = grey;
    ASSERT_TRUE(noise(one, 1));
    const double a = meanDifference(once, grey), b = meanDifference(twice, grey);
    EXPECT_NEAR(a, b, 0.1 * a);
    EXPECT_GT(a, 3 * meanDifference(one, grey)); // about sqrt(20) times one pass's
}

TEST(PassCounts, ManyPassesOfAWindowReachTheWholeSmallPicture) {
    // 32767 passes of a 3 x 3 maximum on a small picture: every sample is the brightest.
    const Image original = makeSamplePhoto(30, 5, 1, 8);
    Image image = original;
    ASSERT_TRUE(dilate(image, 32767));
    EXPECT_EQ(vipsOf(image).min(), vipsOf(original).max());
}

TEST(StopScope, AStopBeforeTheEffectLeavesThePictureAsItWas) {
    const Image original = makeSamplePhoto(64, 48);
    Image image = original;
    const StopScope stop([] { return true; });
    const Status status = blur(image, 5);
    EXPECT_FALSE(status);
    EXPECT_TRUE(StopScope::stopRequested());
    EXPECT_EQ(maxDifference(image, original), 0.0);
}

TEST(StopScope, AStopFromAnotherThreadEndsALongEffect) {
    // Hours of passes on this picture; asked to stop once it is under way, the effect returns
    // soon after (generously bounded here: the speed itself is no unit test's business).
    using Clock = std::chrono::steady_clock;
    const Image original = makeSamplePhoto(1200, 900);
    for (const Case& c : {kCases[0], kCases[3]}) {
        SCOPED_TRACE(c.name);
        std::atomic<bool> stopAsked{false};
        Clock::time_point asked;
        std::thread stopper([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            asked = Clock::now();
            stopAsked = true;
        });
        Image image = original;
        Status status;
        {
            const StopScope stop([&] { return stopAsked.load(); });
            status = c.apply(image, 32767);
        }
        const auto ended = Clock::now();
        stopper.join();
        EXPECT_FALSE(status);
        EXPECT_LT(ended - asked, std::chrono::seconds(5));
    }
}

TEST(StopScope, ScopesNestAndEndWithTheirThread) {
    EXPECT_FALSE(StopScope::stopRequested());
    {
        const StopScope outer([] { return true; });
        const StopScope inner([] { return false; });
        EXPECT_TRUE(StopScope::stopRequested()); // the outer one still asks
        std::thread([] { EXPECT_FALSE(StopScope::stopRequested()); }).join();
    }
    EXPECT_FALSE(StopScope::stopRequested());
}
