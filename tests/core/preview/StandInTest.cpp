// Stand-ins: every filter's picture on a copy sized for the view against the exact full-size
// picture seen at the same size, and the scaling rules of the catalogue that make them match.

#include "core/filters/FilterCatalogue.h"
#include "core/filters/FilterChain.h"
#include "core/preview/PreviewService.h"
#include "platform/imaging/Effects.h"
#include "platform/imaging/Pixels.h"
#include "platform/imaging/Resize.h"
#include "platform/imaging/Writers.h"
#include "support/QtPrinters.h"
#include "support/TempDir.h"

#include <QFile>
#include <QHash>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace vx::preview {
namespace {

namespace im = vx::imaging;

// How closely a filter's stand-in can follow its exact picture, by what the filter does; the
// mean difference of the samples (0..255) at the view's size.
enum class Likeness {
    Exact,         // pixel by pixel: only the order of reducing and filtering differs
    ScaledPixels,  // settings in pixels scaled to the copy (borders, crops, text, overlays)
    Proportional,  // sizes that are fractions of the picture (waves, swirls, rotation, blocks)
    Neighbourhood, // an approximation of an effect on each pixel's neighbours
};

double tolerance(Likeness likeness) {
    switch (likeness) {
    case Likeness::Exact:
        return 2.5; // Fire's steep curve shows the order most
    case Likeness::ScaledPixels:
        return 5.0; // text is hinted for its size; stamps keep 5 pixels from the right edge
    case Likeness::Proportional:
        return 8.0; // the waves' length starts at 8 pixels on either picture
    case Likeness::Neighbourhood:
        return 14.0; // Smooth and Emboss: rounding drifts over passes the copy leaves out
    }
    return 0;
}

struct FilterCase {
    FilterKind kind;
    QString value; // "%1" stands for the overlay file
    Likeness likeness;
};

// Every filter of the catalogue, with a setting that changes the picture.
QList<FilterCase> everyFilter() {
    using K = FilterKind;
    using L = Likeness;
    return {
        {K::Date, "3;0;DejaVu Sans;72;True;False;255;1;RightBottom;0;15", L::ScaledPixels},
        {K::WatermarkText, "Vellumix;DejaVu Sans;96;True;False;16777215;1;CenterCenter;0;16",
         L::ScaledPixels},
        {K::WatermarkImage, "%1;60;RightTop", L::ScaledPixels},
        {K::Brightness, "40", L::Exact},
        {K::ColorBalance, "60;-30;20", L::Exact},
        {K::Contrast, "-35", L::Exact},
        {K::GammaCorrection, "30", L::Exact},
        {K::HueSaturation, "20;40;10", L::Exact},
        {K::Crop, "200;120;600;400", L::ScaledPixels},
        {K::Flip, "1;1", L::Exact},
        {K::Rotate, "30", L::Proportional},
        {K::Aqua, "3", L::Neighbourhood},
        {K::BlackAndWhite, "1", L::Proportional},
        {K::Blur, "6", L::Neighbourhood},
        {K::AddBorder, "40;255", L::ScaledPixels},
        {K::RemoveBorder, "0", L::Proportional},
        {K::Despeckle, "0", L::Neighbourhood},
        {K::Diffuse, "0", L::Neighbourhood},
        {K::Dilate, "8", L::Neighbourhood},
        {K::EdgeEnhance, "2", L::Neighbourhood},
        {K::Emboss, "1", L::Neighbourhood},
        {K::Erode, "8", L::Neighbourhood},
        {K::Fire, "0", L::Exact},
        {K::Grayscale, "0", L::Exact},
        {K::MirrorRounded, "2", L::Proportional},
        {K::Negative, "0", L::Exact},
        {K::Noise, "4", L::Neighbourhood},
        {K::Pixelize, "0", L::Proportional},
        {K::RedEyeCorrection, "0", L::Exact},
        {K::Relief, "0", L::Neighbourhood},
        {K::ScanLine, "0", L::Proportional},
        {K::Sepia, "0", L::Exact},
        {K::Sharpen, "2", L::Neighbourhood},
        {K::Smooth, "6", L::Neighbourhood},
        {K::Soften, "80", L::Neighbourhood},
        {K::Swirl, "60", L::Proportional},
        {K::Twirl, "60", L::Proportional},
        {K::HorizontalWave, "40;60", L::Proportional},
        {K::VerticalWave, "40;60", L::Proportional},
    };
}

im::Rgba8 shownAt(const im::Image& image, int width, int height) {
    auto reduced = im::resize(image, width, height);
    EXPECT_TRUE(reduced.ok()) << reduced.error();
    auto bytes = im::toRgba8(reduced.value());
    EXPECT_TRUE(bytes.ok()) << bytes.error();
    return bytes.value();
}

double meanDifference(const im::Rgba8& a, const im::Rgba8& b) {
    if (a.bytes.size() != b.bytes.size() || a.bytes.empty())
        return 255;
    double sum = 0;
    for (size_t i = 0; i < a.bytes.size(); ++i)
        sum += std::abs(int(a.bytes[i]) - int(b.bytes[i]));
    return sum / double(a.bytes.size());
}

class StandInTest : public test::TempDirTest {
protected:
    // A photo with a distinct pattern (sky, sun, hills, colour patches, fine lines), the copy a
    // view of 120 pixels gets (twice its side), and an overlay for the watermark.
    static constexpr int kPhotoWidth = 960;
    static constexpr int kPhotoHeight = 640;
    static constexpr int kCopySide = 240;
    static constexpr double kScale = double(kCopySide) / kPhotoWidth;

    void SetUp() override {
        photo_ = im::makeSamplePhoto(kPhotoWidth, kPhotoHeight);
        copy_ = im::fitWithin(photo_, kCopySide, kCopySide).value();
        overlay_ = path("overlay.png");
        im::EncodeOptions png;
        png.pngDepth = im::PixelDepth::Argb32;
        ASSERT_TRUE(im::writeImage(im::makeSamplePhoto(480, 240, 4),
                                   QFile::encodeName(overlay_).toStdString(), im::OutputFormat::Png,
                                   png));
    }

    im::Image photo_;
    im::Image copy_;
    QString overlay_;
};

// The stand-in of each filter against the exact picture, both seen at the view's size (half the
// copy). Where the rule changes settings in pixels, the same entry left unscaled on the copy
// must be clearly further off: the rule is what makes the two match.
TEST_F(StandInTest, EveryFilterLooksLikeItsExactPictureAtTheViewsSize) {
    QList<FilterKind> covered;
    for (const FilterCase& c : everyFilter()) {
        const FilterInfo& info = filterInfo(c.kind);
        SCOPED_TRACE(info.displayName.toStdString());
        covered << c.kind;
        ASSERT_NE(info.previewScale, nullptr);
        const FilterItem item{info.displayName, true, QString(c.value).replace("%1", overlay_)};

        PreviewRequest exactRequest;
        exactRequest.source = photo_;
        exactRequest.filter = item;
        const PreviewResult exact = render(exactRequest);
        ASSERT_TRUE(exact.ok) << exact.error.toStdString();

        const PreviewResult standIn = render(standInRequest(exactRequest, copy_, kScale));
        ASSERT_TRUE(standIn.ok) << standIn.error.toStdString();
        // The same shape, within a pixel of the copy.
        EXPECT_NEAR(standIn.fullWidth / kScale, exact.fullWidth, 1 / kScale + 1);
        EXPECT_NEAR(standIn.fullHeight / kScale, exact.fullHeight, 1 / kScale + 1);

        const int w = std::max(1, standIn.fullWidth / 2), h = std::max(1, standIn.fullHeight / 2);
        const im::Rgba8 seen = shownAt(exact.image, w, h);
        const double difference = meanDifference(shownAt(standIn.image, w, h), seen);
        EXPECT_LT(difference, tolerance(c.likeness));

        if (c.likeness == Likeness::ScaledPixels) {
            PreviewRequest unscaled = exactRequest;
            unscaled.source = copy_;
            const PreviewResult wrong = render(unscaled);
            ASSERT_TRUE(wrong.ok);
            const im::Rgba8 wrongSeen = shownAt(wrong.image, w, h);
            EXPECT_GT(wrong.fullWidth == standIn.fullWidth && wrong.fullHeight == standIn.fullHeight
                          ? meanDifference(wrongSeen, seen)
                          : 255.0,
                      2 * difference + tolerance(c.likeness));
        }
    }
    EXPECT_EQ(covered.size(), filterCatalogue().size());
}

// The catalogue's rules on the settings themselves: sizes in pixels scale with the copy and
// round halves to even, a size that was there stays at least a pixel, neighbourhood spreads
// scale by area or length, effects too fine for the copy are turned off, and a field that holds
// no number is left for the applier to refuse.
TEST(StandInRules, SettingsScaleWithTheCopy) {
    struct Case {
        const char* name;
        const char* value;
        double scale;
        const char* expected;
        bool enabled;
    };
    const Case cases[] = {
        {"Add Border", "40;255", 0.25, "10;255", true},
        {"Add Border", "1;255", 0.25, "1;255", true},
        {"Add Border", "0;255", 0.25, "0;255", true},
        {"Crop", "100;50;400;300", 0.25, "25;12;100;75", true},
        {"Watermark Text", "Hi;Arial;96;False;False;0;0;LeftTop;0;16", 0.25,
         "Hi;Arial;24;False;False;0;0;LeftTop;0;16", true},
        {"Watermark Text", "Hi;Arial;8;False;False;0;0;LeftTop;0;0", 0.1,
         "Hi;Arial;1;False;False;0;0;LeftTop;0;0", true},
        {"Date", "3;1;Arial;48;False;False;0;0;LeftTop;0;14", 0.5,
         "3;1;Arial;24;False;False;0;0;LeftTop;0;14", true},
        {"Watermark Image", "/a/b.png;60;RightTop", 0.25, "/a/b.png;15;RightTop", true},
        {"Blur", "8", 0.5, "2", true},
        {"Smooth", "10", 0.25, "1", true},
        {"Noise", "3", 0.25, "0", true},
        {"Dilate", "10", 0.25, "2", true},
        {"Erode", "6", 0.5, "3", true},
        {"Soften", "80", 0.25, "20", true},
        {"Diffuse", "0", 0.25, "0", false},
        {"Despeckle", "0", 0.5, "0", true},
        {"Rotate", "30", 0.25, "30", true},
        {"Horizontal Wave", "40;60", 0.25, "40;60", true},
        {"Emboss", "3", 0.25, "3", true},
        {"Add Border", "wide;255", 0.25, "wide;255", true},
        {"Unknown Filter", "7", 0.25, "7", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.value);
        const FilterItem scaled = scaledForPreview({c.name, true, c.value}, c.scale);
        EXPECT_EQ(scaled.displayName, QString::fromLatin1(c.name));
        EXPECT_EQ(scaled.value, QString::fromLatin1(c.expected));
        EXPECT_EQ(scaled.enabled, c.enabled);
    }
}

// A stand-in is worth it only when asked for and the page is well above the copy's size; a
// marked rectangle is scaled with the copy, and a chain keeps its disabled entries as they are.
TEST(StandInRules, RequestsAreScaledWholeAndOnlyForLargePages) {
    PreviewRequest request;
    request.standInSide = 400;
    EXPECT_TRUE(hasStandIn(request, QSize(600, 300)));
    EXPECT_FALSE(hasStandIn(request, QSize(599, 599)));
    request.standInSide = 0;
    EXPECT_FALSE(hasStandIn(request, QSize(6000, 4000)));
    request.standInSide = 400;
    request.pictureOnly = true;
    EXPECT_FALSE(hasStandIn(request, QSize(6000, 4000)));

    PreviewRequest chain;
    chain.chain = {{"Add Border", false, "40;0"}, {"Diffuse", true, "0"}, {"Blur", true, "8"}};
    chain.regionOfInterest = QRect(100, 50, 400, 202);
    const PreviewRequest quick = standInRequest(chain, im::makeSamplePhoto(40, 30), 0.25);
    EXPECT_EQ(quick.source.width(), 40);
    EXPECT_EQ(quick.chain,
              (QList<FilterItem>{
                  {"Add Border", false, "10;0"}, {"Diffuse", false, "0"}, {"Blur", true, "0"}}));
    EXPECT_EQ(quick.regionOfInterest, QRect(25, 12, 100, 50));

    // The editor's one filter: one too fine for the copy is left out rather than applied.
    PreviewRequest editor;
    editor.filter = FilterItem{"Diffuse", true, "0"};
    EXPECT_FALSE(standInRequest(editor, im::makeSamplePhoto(40, 30), 0.25).filter);
    editor.filter = FilterItem{"Add Border", true, "40;0"};
    EXPECT_EQ(standInRequest(editor, im::makeSamplePhoto(40, 30), 0.25).filter,
              (FilterItem{"Add Border", true, "10;0"}));
}

} // namespace
} // namespace vx::preview
