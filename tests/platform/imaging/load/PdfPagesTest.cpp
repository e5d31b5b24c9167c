// PDF pages are rendered from one open document by poppler directly. They must come out as
// libvips' own PDF loader renders them: the same size rule (points * dpi / 72, rounded to the
// nearest pixel), white paper, four bands, the resolution of the DPI, the same pixels.

#include "Fixtures.h"
#include "support/TempDir.h"

#include "platform/imaging/Loader.h"
#include "platform/imaging/PageReader.h"
#include "platform/imaging/Pixels.h"

#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <vips/vips8>

using namespace vx::imaging;

namespace {

class PdfPagesTest : public vx::test::ImagingFileTest {};

TEST_F(PdfPagesTest, PagesAsLibvipsRendersThem) {
    const std::string pdf = file("pages.pdf");
    // Sides that round up, round down and land on a half pixel at 110 DPI.
    vx::test::writePdf(pdf, {{72, 72}, {144.3, 36.2}, {50.5, 100}, {13.09, 7.2}}, "", "", "", "",
                       "");
    auto reader = PageReader::open(pdf);
    ASSERT_TRUE(reader) << reader.error();
    ASSERT_EQ(reader->pageCount(), 4);
    for (const double dpi : {110.0, 300.0}) {
        for (int k = 1; k <= 4; ++k) {
            SCOPED_TRACE("page " + std::to_string(k) + " at " + std::to_string(dpi));
            const LoadOptions options{.page = k, .pdfDpi = dpi};
            auto page = reader->load(options);
            ASSERT_TRUE(page) << page.error();
            auto byNumber = loadImage(pdf, options);
            ASSERT_TRUE(byNumber) << byNumber.error();
            const vips::VImage expected = vips::VImage::pdfload(
                pdf.c_str(), vips::VImage::option()->set("page", k - 1)->set("dpi", dpi));
            for (const Image* got : {&page.value(), &byNumber.value()}) {
                ASSERT_EQ(got->width(), expected.width());
                ASSERT_EQ(got->height(), expected.height());
                EXPECT_EQ(got->bands(), expected.bands());
                EXPECT_NEAR(got->xResolution(), dpi, 0.01);
                EXPECT_NEAR(got->yResolution(), dpi, 0.01);
            }
            auto rgba = toRgba8(page.value());
            ASSERT_TRUE(rgba) << rgba.error();
            const vips::VImage want = expected.copy_memory();
            const auto* wanted = static_cast<const unsigned char*>(want.data());
            int worst = 0;
            for (std::size_t i = 0; i < rgba->bytes.size(); ++i)
                worst = std::max(worst, std::abs(int(rgba->bytes[i]) - int(wanted[i])));
            EXPECT_LE(worst, 1); // rounding of the premultiplied samples at most
            EXPECT_EQ(vx::test::rgbaBytesOf(page), vx::test::rgbaBytesOf(byNumber));
        }
    }
}

TEST_F(PdfPagesTest, PixelLimitBeforeDrawing) {
    const std::string pdf = file("pages.pdf");
    vx::test::writePdf(pdf, {{72, 72}, {7200, 7200}}, "", "", "", "", "");
    auto reader = PageReader::open(pdf);
    ASSERT_TRUE(reader) << reader.error();
    // 11000 x 11000 at 110 DPI is within the default limit; at 1000 DPI it is not, and nothing
    // is drawn before that is known.
    auto over = reader->load(LoadOptions{.page = 2, .pdfDpi = 1000});
    ASSERT_FALSE(over);
    EXPECT_NE(over.error().find("size check"), std::string::npos) << over.error();
    auto small = reader->load(LoadOptions{.page = 1});
    ASSERT_TRUE(small) << small.error();
    EXPECT_EQ(small->width(), 110);
}

} // namespace
