/*
 * Tests the Watermark Image entry. planWatermarkImage sizes an overlay by the scale and places it
 * at the anchor without a margin, and isOverlayFile accepts or rejects overlay files by extension.
 * The drawing tests run through ApplyFilterChain, and a missing, unreadable or empty overlay path
 * draws nothing while the following entries still run.
 */
#include "Streams.h"
#include "platform/imaging/effects/Probe.h"
#include "support/QtPrinters.h"
#include <QTemporaryDir>

#include "core/filters/FilterChain.h"
#include "core/filters/FilterPlan.h"
#include "core/filters/Watermark.h"

#include <QFile>
#include <gtest/gtest.h>

namespace vx {
namespace {

using imaging::Image;
using imaging::test::pixel;

// A worked case: scale 50 on a 400 x 200 overlay gives 200 x 100. RightBottom in 1000 x 600 then
// puts it at (800, 500), flush with the edges. A scale of 75.9 is floored to 75.
TEST(Watermark, SizeAndPlace) {
    const struct {
        QString value;
        int ow, oh;
        QRect rect;
    } cases[] = {
        {"x.png;50;RightBottom", 400, 200, {800, 500, 200, 100}},
        {"x.png;50;CenterCenter", 400, 200, {400, 250, 200, 100}},
        {"x.png;50;LeftTop", 400, 200, {0, 0, 200, 100}},
        {"x.png;50;", 400, 200, {0, 0, 200, 100}},
        {"x.png;50;LeftTop", 333, 101, {0, 0, 166, 50}}, // 166.5 and 50.5 to even
        {"x.png;100;RightTop", 1200, 100, {-200, 0, 1200, 100}},
        {"x.png;75.9;LeftBottom", 100, 100, {0, 525, 75, 75}},
    };
    for (const auto& c : cases) {
        const FilterSettings settings = filterSettings({"Watermark Image", true, c.value});
        ASSERT_TRUE(std::holds_alternative<WatermarkImageSettings>(settings)) << c.value;
        // The last two arguments are the size of the picture the overlay is placed on.
        EXPECT_EQ(
            planWatermarkImage(std::get<WatermarkImageSettings>(settings), c.ow, c.oh, 1000, 600),
            c.rect)
            << c.value;
    }
    // A scale that is not a number: no overlay.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(
        filterSettings({"Watermark Image", true, "x.png;half;LeftTop"})));
}

// The check compares only the last suffix, in any case, so "b.png.txt" is refused, and an empty
// path or one with no extension is refused too.
TEST(Watermark, OverlayFileCheck) {
    const struct {
        QString path;
        bool accepted;
    } cases[] = {
        {"/a/logo.png", true},   {"/a/LOGO.JPG", true},     {"/a/b.jpeg", true},
        {"/a/b.tiff", true},     {"/a/raw.NEF", true},      {"/a/b.jbig2", true},
        {"/a/b.ia", true},       {"/a/doc.pdf", false},     {"/a/doc.PDF", false},
        {"/a/film.cine", false}, {"/a/noextension", false}, {"", false},
        {"/a/b.png.txt", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isOverlayFile(c.path), c.accepted) << c.path;
}

// A 40 x 20 red overlay file, opaque.
QString writeOverlay(const QString& folder) {
    const QString path = folder + "/logo.png";
    // encodeName turns the path into the local 8-bit file name that pngsave expects.
    imaging::test::vipsOf(imaging::test::solid(40, 20, {255, 0, 0}))
        .pngsave(QFile::encodeName(path).constData());
    return path;
}

TEST(Watermark, DrawnScaledAtTheAnchorThroughTheChain) {
    QTemporaryDir dir;
    const QString overlay = writeOverlay(dir.path());
    Image image = imaging::test::solid(100, 60, {0, 0, 255});
    ApplyFilterChain(image, {{"Watermark Image", true, overlay + ";50;RightBottom"}});
    // 20 x 10 at (80, 50): touching the right and bottom edges.
    EXPECT_EQ(pixel(image, 99, 59), (std::vector<double>{255, 0, 0}));
    EXPECT_EQ(pixel(image, 80, 50), (std::vector<double>{255, 0, 0}));
    // One pixel left of the overlay stays blue.
    EXPECT_EQ(pixel(image, 79, 59), (std::vector<double>{0, 0, 255}));
    EXPECT_EQ(pixel(image, 99, 49), (std::vector<double>{0, 0, 255}));
}

// Each of the three paths leaves the blue picture as it was, and the 1-pixel border after it still
// gives 50 + 2 = 52.
TEST(Watermark, MissingOrUnreadableOverlayDrawsNothingAndTheChainGoesOn) {
    QTemporaryDir dir;
    const QString broken = dir.path() + "/broken.png";
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    file.close();
    for (const QString& path : {dir.path() + "/missing.png", broken, QString()}) {
        Image image = imaging::test::solid(50, 30, {0, 0, 255});
        ApplyFilterChain(
            image, {{"Watermark Image", true, path + ";100;LeftTop"}, {"Add Border", true, "1;0"}});
        EXPECT_EQ(image.width(), 52) << path;
        // (10, 10) would be inside an overlay drawn at LeftTop at 100%, so blue here shows none
        // was drawn.
        EXPECT_EQ(pixel(image, 10, 10), (std::vector<double>{0, 0, 255})) << path;
    }
}

} // namespace
} // namespace vx
