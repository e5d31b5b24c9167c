/*
 * Tests the pieces behind the Date and Watermark Text entries. BuildDateText builds the date text
 * from a clock time or a file's modification time, fontStyleCode gives the style code, and
 * anchoredPosition places a box. planTextStamp and planDateStamp measure and place a stamp, and
 * the drawing tests run on solid white images. stampSettings reads settings through filterSettings
 * as the plan does. fileModifiedAt writes a file with a chosen modification time, for the sources
 * that read a file.
 */
#include "Streams.h"
#include "platform/imaging/effects/Probe.h"
#include "support/QtPrinters.h"
#include <QTemporaryDir>

#include "core/filters/FilterChain.h"
#include "core/filters/FilterPlan.h"
#include "core/filters/Stamps.h"
#include "platform/imaging/Drawing.h"

#include <QFile>
#include <gtest/gtest.h>

namespace vx {
namespace {

using imaging::Image;

// A stamp's settings as the plan reads them from its FilterValue.
template <typename Settings> Settings stampSettings(const QString& name, const QString& value) {
    // The value is read with the entry enabled, as the plan would see it.
    const FilterSettings settings = filterSettings({name, true, value});
    EXPECT_TRUE(std::holds_alternative<Settings>(settings)) << value;
    // On a wrong alternative the failure has already been recorded, and a default Settings lets
    // the test go on.
    return std::holds_alternative<Settings>(settings) ? std::get<Settings>(settings) : Settings();
}

QString fileModifiedAt(const QString& folder, const QDateTime& when) {
    const QString path = folder + "/photo.jpg";
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
    file.flush(); // a write at close would stamp the file with the current time again
    EXPECT_TRUE(file.setFileTime(when, QFileDevice::FileModificationTime));
    file.close();
    return path;
}

// The sources, as the cases show: 0 is the file's time with hour, 1 is the file's date, 2 is the
// clock with hour and 3 is the clock's date. The formats are 0 day/month/year, 1 month/day/year, 2
// day.month.year and 3 month.day.year. A source or format outside 0..3 gives an empty text.
TEST(DateText, SourcesAndPatterns) {
    QTemporaryDir dir;
    const QString photo =
        fileModifiedAt(dir.path(), QDateTime(QDate(2024, 7, 4), QTime(18, 30, 0)));
    const QDateTime now(QDate(2024, 7, 4), QTime(9, 5, 3));
    const DateSeparators plain;
    const struct {
        int source;
        int format;
        QString text;
    } cases[] = {
        {3, 2, "04.07.2024"}, {2, 2, "04.07.2024 09:05:03"},
        {3, 0, "04/07/2024"}, {3, 1, "07/04/2024"},
        {3, 3, "07.04.2024"}, {0, 1, "07/04/2024 18:30:00"},
        {1, 0, "04/07/2024"}, {4, 0, ""},
        {0, 4, ""},           {-1, 0, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BuildDateText(c.source, c.format, photo, now, plain), c.text)
            << c.source << " " << c.format;
    // A missing file gives an empty text for the file sources only.
    EXPECT_EQ(BuildDateText(0, 0, dir.path() + "/missing.jpg", now, plain), "");
    EXPECT_EQ(BuildDateText(1, 0, "", now, plain), "");
    // The clock source ignores the path, so a missing file does not matter.
    EXPECT_EQ(BuildDateText(3, 0, dir.path() + "/missing.jpg", now, plain), "04/07/2024");
    // The system's separators replace "/" and ":".
    EXPECT_EQ(BuildDateText(2, 0, "", now, DateSeparators{"-", "."}), "04-07-2024 09.05.03");
    // Format 3 already uses "." and is left alone by the date separator.
    EXPECT_EQ(BuildDateText(2, 3, "", now, DateSeparators{"-", "."}), "07.04.2024 09.05.03");
}

// The first argument adds 1 and the second adds 2. Only "true" in any case counts, so "yes" adds
// nothing.
TEST(Stamps, StyleCodes) {
    EXPECT_EQ(fontStyleCode("False", "False"), 0);
    EXPECT_EQ(fontStyleCode("True", "False"), 1);
    EXPECT_EQ(fontStyleCode("False", "TRUE"), 2);
    EXPECT_EQ(fontStyleCode("true", "tRuE"), 3);
    EXPECT_EQ(fontStyleCode("True", "yes"), 0);
    EXPECT_EQ(fontStyleCode("", ""), 0);
}

// A worked case: RightBottom with W = 1000, w = 200 and margin 5 gives x = 1000 - 200 - 5 = 795. y
// = 600 - 40 = 560 takes no margin, and left or centre anchors take none either. Centre halves
// round to even.
TEST(Stamps, AnchorPositions) {
    const struct {
        Anchor anchor;
        int W, H, w, h, margin;
        QPoint at;
    } cases[] = {
        {Anchor::LeftTop, 1000, 600, 200, 40, 5, {0, 0}},
        {Anchor::CenterCenter, 1000, 600, 200, 40, 5, {400, 280}},
        {Anchor::RightBottom, 1000, 600, 200, 40, 5, {795, 560}},
        {Anchor::RightTop, 1000, 600, 200, 40, 5, {795, 0}},
        {Anchor::LeftCenter, 1000, 600, 200, 40, 5, {0, 280}},
        {Anchor::CenterBottom, 1000, 600, 200, 40, 5, {400, 560}},
        {Anchor::CenterCenter, 1001, 601, 200, 41, 5, {400, 280}}, // 400.5 -> 400
        {Anchor::CenterCenter, 1003, 601, 200, 40, 5, {402, 280}}, // 401.5 -> 402, 280.5 -> 280
        // Overlays have no margin.
        {Anchor::RightBottom, 1000, 600, 200, 100, 0, {800, 500}},
        {Anchor::CenterCenter, 1000, 600, 200, 100, 0, {400, 250}},
        // A box larger than the image gives negative positions.
        {Anchor::RightBottom, 100, 50, 200, 80, 5, {-105, -30}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(anchoredPosition(c.anchor, c.W, c.H, c.w, c.h, c.margin), c.at)
            << anchorName(c.anchor);
}

TEST(Stamps, TextStampIsPlacedByItsMeasuredBox) {
    // The fields are the text, font, size 24, bold, italic, colour 255 (red), anti-alias "1",
    // anchor RightBottom and two trailing fields.
    const QString value = "Vellumix;DejaVu Sans;24;True;False;255;1;RightBottom;0;10";
    const auto settings = stampSettings<TextStampSettings>("Watermark Text", value);
    const TextStampPlan plan = planTextStamp(settings, 1000, 600);
    const auto measured = imaging::measureText("Vellumix", "DejaVu Sans", 24, 1);
    EXPECT_EQ(plan.boxWidth, qRound(measured.width));
    EXPECT_EQ(plan.boxHeight, qRound(measured.height));
    EXPECT_GT(plan.boxWidth, 50);
    // The box sits 5 pixels in from the right edge and flush with the bottom.
    EXPECT_EQ(plan.position, QPoint(1000 - plan.boxWidth - 5, 600 - plan.boxHeight));
    // Bold only gives style code 1.
    EXPECT_EQ(plan.style, 1);
    EXPECT_TRUE(plan.antiAlias);
    EXPECT_EQ(plan.color, (RgbBytes{255, 0, 0}));

    // Drawn on a real image: red ink only inside the box, nothing within 5 pixels of the right.
    Image image = imaging::test::solid(1000, 600, {255, 255, 255});
    ASSERT_TRUE(ApplyTextStamp(image, settings));
    // Red ink has green 0, so green below 255 marks exactly the drawn pixels. find_trim then
    // returns the bounding box of the ink.
    const vips::VImage green = imaging::test::vipsOf(image).extract_band(1);
    const vips::VImage ink = green < 255;
    int top = 0, width = 0, height = 0;
    const int left = ink.find_trim(
        &top, &width, &height,
        vips::VImage::option()->set("background", std::vector<double>{0})->set("threshold", 1.0));
    EXPECT_GE(left, plan.position.x());
    EXPECT_LE(left + width, 1000 - 5);
    EXPECT_GE(top, plan.position.y());
    EXPECT_LE(top + height, 600);
    // The top row above the ink stays white.
    EXPECT_EQ(imaging::test::pixel(image, left + width / 2, 0)[1], 255);
}

TEST(Stamps, DateStampDrawsTheDateOfTheClockOrFile) {
    const QDateTime now(QDate(2024, 7, 4), QTime(9, 5, 3));
    const auto plan =
        planDateStamp(stampSettings<DateStampSettings>(
                          "Date", "3;2;DejaVu Sans;12;False;False;0;0;CenterCenter;0;4"),
                      "", now, 800, 400);
    EXPECT_EQ(plan.text, "04.07.2024");
    // An anti-alias field of "0" turns smoothing off.
    EXPECT_FALSE(plan.antiAlias);

    // Through the chain: the context's clock and photo.
    Image image = imaging::test::solid(300, 100, {255, 255, 255});
    ChainContext context;
    // The chain takes its clock from the context, so the stamp is fixed to this time.
    context.now = [&] { return now; };
    ApplyFilterChain(image, {{"Date", true, "2;0;DejaVu Sans;12;False;False;0;0;LeftTop;0;4"}},
                     context);
    // A minimum below 255 means some ink was drawn on the white image.
    EXPECT_LT(imaging::test::vipsOf(image).min(), 255);

    // A photo date of a missing file draws nothing.
    Image blank = imaging::test::solid(300, 100, {255, 255, 255});
    // Source 0 reads this missing file, gives an empty text and draws nothing.
    context.sourcePhotoPath = "/no/such/photo.jpg";
    ApplyFilterChain(blank, {{"Date", true, "0;0;DejaVu Sans;12;False;False;0;0;LeftTop;0;4"}},
                     context);
    EXPECT_EQ(imaging::test::vipsOf(blank).min(), 255);
}

// The cases are an empty text, a size that is no number, a colour that is no number, and a value
// with only the text field. Each one leaves the white image untouched.
TEST(Stamps, UnreadableOrEmptyStampsDrawNothing) {
    for (const QString& value :
         {QString(";DejaVu Sans;12;False;False;0;0;LeftTop;0;4"),
          QString("Text;DejaVu Sans;big;False;False;0;0;LeftTop;0;4"),
          QString("Text;DejaVu Sans;12;False;False;black;0;LeftTop;0;4"), QString("Text")}) {
        Image image = imaging::test::solid(200, 60, {255, 255, 255});
        ApplyFilter(image, {"Watermark Text", true, value});
        EXPECT_EQ(imaging::test::vipsOf(image).min(), 255) << value;
    }
}

} // namespace
} // namespace vx
