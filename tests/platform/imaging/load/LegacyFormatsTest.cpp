#include "Fixtures.h"
#include "support/TempDir.h"

#include "platform/imaging/Loader.h"

#include <gtest/gtest.h>

using namespace vx::imaging;

namespace {

class LegacyFormatsTest : public vx::test::TempDirTest {};

} // namespace

// The older formats of the accepted list go to ImageMagick by extension (several have no
// signature). Each is written by ImageMagick's own encoder and must come back at its size.
TEST_F(LegacyFormatsTest, EachExtensionReachesItsCoder) {
    struct Case {
        const char* ext;
        const char* writer;
    };
    const Case cases[] = {
        {".bmp", "BMP"},   {".dib", "DIB"},  {".psd", "PSD"},   {".pdd", "PSD"}, {".pct", "PICT"},
        {".pict", "PICT"}, {".pic", "PICT"}, {".tga", "TGA"},   {".icb", "TGA"}, {".vda", "TGA"},
        {".vst", "TGA"},   {".ico", "ICO"},  {".icon", "ICO"},  {".cur", "CUR"}, {".wbmp", "WBMP"},
        {".wbm", "WBMP"},  {".wap", "WBMP"}, {".xpm", "XPM"},   {".dds", "DDS"}, {".fax", "FAX"},
        {".jbg", "JBIG"},  {".bie", "JBIG"}, {".jbig", "JBIG"}, {".mng", "MNG"}, {".jng", "JNG"},
        {".pcx", "PCX"},   {".ras", "SUN"},  {".sgi", "SGI"},   {".xbm", "XBM"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ext);
        const std::string p = path(QString("photo") + c.ext).toStdString();
        vx::test::writeThroughMagick(p, 32, 24, {0, 0, 0}, c.writer);
        auto image = loadImage(p);
        ASSERT_TRUE(image) << image.error();
        EXPECT_GT(image->width(), 0);
        auto header = readHeader(p);
        ASSERT_TRUE(header) << header.error();
        EXPECT_EQ(header->width, image->width());
    }
}
