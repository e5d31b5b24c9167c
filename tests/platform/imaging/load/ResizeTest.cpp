#include "Fixtures.h"
#include "support/TempDir.h"

#include "platform/imaging/Loader.h"
#include "platform/imaging/Resize.h"

#include <gtest/gtest.h>

using namespace vx::imaging;

namespace {

class ResizeTest : public vx::test::TempDirTest {
protected:
    Image load(const std::string& name, int width, int height, bool alpha = false) {
        const std::string p = path(QString::fromStdString(name)).toStdString();
        vx::test::writeSolid(p, width, height, {30, 160, 220}, alpha);
        auto image = loadImage(p);
        EXPECT_TRUE(image) << image.error();
        return image ? image.value() : Image();
    }
};

} // namespace

TEST_F(ResizeTest, ExactSizeWhateverTheScale) {
    const Image source = load("source.png", 1000, 667);
    struct Case {
        int width, height;
    };
    for (const Case c : {Case{333, 222}, Case{7, 3}, Case{1, 1}, Case{1600, 1200}, Case{999, 1}}) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        auto resized = resize(source, c.width, c.height);
        ASSERT_TRUE(resized) << resized.error();
        EXPECT_EQ(resized->width(), c.width);
        EXPECT_EQ(resized->height(), c.height);
        const auto p = vx::test::pixelAt(resized.value(), c.width / 2, c.height / 2);
        EXPECT_NEAR(p.r, 30, 2);
        EXPECT_NEAR(p.g, 160, 2);
        EXPECT_NEAR(p.b, 220, 2);
    }
}

TEST_F(ResizeTest, KeepsProportionsRoundingHalvesToEven) {
    const Image source = load("source.png", 64, 48);
    struct Case {
        bool byWidth;
        int side, expectedOther;
    };
    // 64 x 48: width 10 gives 7.5 -> 8, width 30 gives 22.5 -> 22, height 3 gives 4.
    for (const Case c : {Case{true, 10, 8}, Case{true, 30, 22}, Case{true, 128, 96},
                         Case{false, 3, 4}, Case{false, 1, 1}}) {
        auto resized = c.byWidth ? resizeToWidth(source, c.side) : resizeToHeight(source, c.side);
        ASSERT_TRUE(resized) << resized.error();
        EXPECT_EQ(c.byWidth ? resized->width() : resized->height(), c.side);
        EXPECT_EQ(c.byWidth ? resized->height() : resized->width(), c.expectedOther);
    }
}

TEST_F(ResizeTest, AlphaAndDepthAreKept) {
    const Image source = load("alpha.png", 50, 40, true);
    auto resized = resize(source, 21, 13);
    ASSERT_TRUE(resized) << resized.error();
    EXPECT_EQ(resized->bands(), 4);
    EXPECT_TRUE(resized->hasAlpha());
    EXPECT_EQ(resized->bitsPerSample(), 8);
}

TEST_F(ResizeTest, RefusesNoSize) {
    const Image source = load("source.png", 10, 10);
    EXPECT_FALSE(resize(source, 0, 10));
    EXPECT_FALSE(resizeToWidth(source, -1));
    EXPECT_FALSE(resize(Image(), 10, 10));
}
