#include "Fixtures.h"

#include "platform/imaging/Loader.h"

#include <gtest/gtest.h>

using namespace vx::imaging;

namespace {

class RetroFormatsTest : public vx::test::ImagingFileTest {};

using Bytes = std::vector<unsigned char>;

void put16(Bytes& out, unsigned v) {
    out.push_back(static_cast<unsigned char>(v >> 8));
    out.push_back(static_cast<unsigned char>(v));
}
void put32(Bytes& out, std::uint32_t v) {
    put16(out, v >> 16);
    put16(out, v & 0xffff);
}
void chunk(Bytes& out, const char* id, const Bytes& data) {
    out.insert(out.end(), id, id + 4);
    put32(out, std::uint32_t(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    if (data.size() & 1)
        out.push_back(0);
}

// ByteRun1: a row of one repeated byte as a run, anything else as literals.
Bytes packRow(const Bytes& row) {
    Bytes out;
    if (row.size() > 1 && row.size() <= 128 &&
        std::all_of(row.begin(), row.end(), [&](unsigned char b) { return b == row[0]; })) {
        out.push_back(static_cast<unsigned char>(1 - int(row.size())));
        out.push_back(row[0]);
        return out;
    }
    for (std::size_t i = 0; i < row.size(); i += 128) {
        const std::size_t n = std::min<std::size_t>(128, row.size() - i);
        out.push_back(static_cast<unsigned char>(n - 1));
        out.insert(out.end(), row.begin() + std::ptrdiff_t(i), row.begin() + std::ptrdiff_t(i + n));
    }
    return out;
}

// An IFF picture of palette indices: bit planes (ILBM) or one byte per pixel ("PBM ").
Bytes iff(int width, int height, int planes, const std::vector<int>& indices,
          const std::vector<vx::test::Rgb>& palette, bool packed, bool chunky) {
    Bytes bmhd;
    put16(bmhd, unsigned(width));
    put16(bmhd, unsigned(height));
    put32(bmhd, 0); // position
    bmhd.push_back(static_cast<unsigned char>(planes));
    bmhd.push_back(0); // no mask
    bmhd.push_back(packed ? 1 : 0);
    bmhd.push_back(0);
    put16(bmhd, 0);
    bmhd.push_back(10);
    bmhd.push_back(11);
    put16(bmhd, unsigned(width));
    put16(bmhd, unsigned(height));
    Bytes cmap;
    for (const auto& c : palette) {
        cmap.push_back(static_cast<unsigned char>(c.r));
        cmap.push_back(static_cast<unsigned char>(c.g));
        cmap.push_back(static_cast<unsigned char>(c.b));
    }
    Bytes body;
    const std::size_t planeBytes = std::size_t((width + 15) / 16) * 2;
    for (int y = 0; y < height; ++y) {
        Bytes row;
        if (chunky) {
            for (int x = 0; x < width; ++x)
                row.push_back(static_cast<unsigned char>(indices[std::size_t(y * width + x)]));
            if (width & 1)
                row.push_back(0);
        } else {
            row.assign(planeBytes * std::size_t(planes), 0);
            for (int x = 0; x < width; ++x)
                for (int p = 0; p < planes; ++p)
                    if (indices[std::size_t(y * width + x)] >> p & 1)
                        row[std::size_t(p) * planeBytes + std::size_t(x / 8)] |=
                            static_cast<unsigned char>(0x80 >> (x % 8));
        }
        const Bytes stored = packed ? packRow(row) : row;
        body.insert(body.end(), stored.begin(), stored.end());
    }
    Bytes form;
    form.insert(form.end(), {'I', 'L', 'B', 'M'});
    if (chunky)
        std::copy_n("PBM ", 4, form.begin());
    chunk(form, "BMHD", bmhd);
    chunk(form, "CMAP", cmap);
    chunk(form, "BODY", body);
    Bytes out = {'F', 'O', 'R', 'M'};
    put32(out, std::uint32_t(form.size()));
    out.insert(out.end(), form.begin(), form.end());
    return out;
}

void expectRgb(const Image& image, int x, int y, vx::test::Rgb want) {
    const auto got = vx::test::pixelAt(image, x, y);
    EXPECT_EQ(got.r, want.r) << "at " << x << "," << y;
    EXPECT_EQ(got.g, want.g) << "at " << x << "," << y;
    EXPECT_EQ(got.b, want.b) << "at " << x << "," << y;
}

} // namespace

// Amiga pictures in their four storage forms, read by our own decoder.
TEST_F(RetroFormatsTest, IlbmPlanesAndChunkyPlainAndPacked) {
    const std::vector<vx::test::Rgb> palette = {
        {0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}};
    const int width = 19, height = 3; // not a multiple of 16: rows are padded
    std::vector<int> indices;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            indices.push_back(y == 2 ? 4 : (x + y) % 4);
    struct Case {
        std::string name;
        bool packed, chunky;
    };
    for (const Case& c : {Case{"plain.iff", false, false}, Case{"packed.lbm", true, false},
                          Case{"chunky.lbm", false, true}, Case{"chunky-packed.iff", true, true}}) {
        SCOPED_TRACE(c.name);
        const std::string p = file(c.name);
        vx::test::writeBytes(
            p, iff(width, height, c.chunky ? 8 : 3, indices, palette, c.packed, c.chunky));
        auto header = readHeader(p);
        ASSERT_TRUE(header) << header.error();
        EXPECT_EQ(header->format, "ilbm");
        EXPECT_EQ(header->width, width);
        EXPECT_EQ(header->height, height);
        auto image = loadImage(p);
        ASSERT_TRUE(image) << image.error();
        ASSERT_EQ(image->width(), width);
        ASSERT_EQ(image->height(), height);
        for (int y = 0; y < height; ++y)
            for (int x : {0, 1, 7, 8, 18}) {
                const auto& want = palette[std::size_t(indices[std::size_t(y * width + x)])];
                expectRgb(image.value(), x, y, want);
            }
    }
}

// A Koala Painter picture: 160 double-wide pixels across in four colours per 4 x 8 cell.
TEST_F(RetroFormatsTest, KoalaCellsAndColours) {
    Bytes koala = {0x00, 0x60}; // load address
    Bytes bitmap(8000, 0), screen(1000, 0), colour(1000, 0);
    bitmap[0] = 0x1b; // cell 0, row 0: background, upper, lower, colour memory
    screen[0] = 0x27; // upper nibble red (2), lower yellow (7)
    colour[0] = 0x05; // green
    bitmap[std::size_t(41) * 8 + 7] = 0xff; // cell 41 (second cell row), its last row: all colour
    colour[41] = 0x01;                      // white
    koala.insert(koala.end(), bitmap.begin(), bitmap.end());
    koala.insert(koala.end(), screen.begin(), screen.end());
    koala.insert(koala.end(), colour.begin(), colour.end());
    koala.push_back(0x06); // blue background
    const std::string p = file("picture.koa");
    vx::test::writeBytes(p, koala);

    auto header = readHeader(p);
    ASSERT_TRUE(header) << header.error();
    EXPECT_EQ(header->format, "koala");
    auto image = loadImage(p);
    ASSERT_TRUE(image) << image.error();
    ASSERT_EQ(image->width(), 320);
    ASSERT_EQ(image->height(), 200);
    const vx::test::Rgb blue{0x35, 0x28, 0x79}, red{0x68, 0x37, 0x2b}, yellow{0xb8, 0xc7, 0x6f},
        green{0x58, 0x8d, 0x43}, white{255, 255, 255};
    expectRgb(image.value(), 0, 0, blue);
    expectRgb(image.value(), 1, 0, blue);
    expectRgb(image.value(), 2, 0, red);
    expectRgb(image.value(), 4, 0, yellow);
    expectRgb(image.value(), 7, 0, green);
    expectRgb(image.value(), 0, 1, blue);
    expectRgb(image.value(), 8, 15, white);
    expectRgb(image.value(), 15, 15, white);
    expectRgb(image.value(), 16, 15, blue);
}

// Damaged retro files, and the accepted extensions no decoder here reads, fail with the reason.
TEST_F(RetroFormatsTest, DamagedOrUnreadableFailWithTheReason) {
    const std::vector<vx::test::Rgb> palette = {{0, 0, 0}, {255, 255, 255}};
    Bytes cut = iff(32, 8, 1, std::vector<int>(256, 1), palette, true, false);
    cut.resize(cut.size() - 3);
    Bytes tooDeep = iff(8, 1, 1, std::vector<int>(8, 0), palette, false, false);
    tooDeep[8 + 4 + 8 + 8] = 12; // twelve bit planes
    struct Case {
        std::string name;
        Bytes bytes;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"cut.lbm", cut, "ends before"},
        {"deep.iff", tooDeep, "12 bit planes"},
        {"short.koa", Bytes(5000, 1), "Koala"},
        {"short.kla", Bytes(5000, 1), "Koala"},
        {"drawing.emf", Bytes(64, 1), "Windows"},
        {"back.ia", Bytes(64, 1), "LibRaw"},
        {"disc.pcd", Bytes(64, 1), "PCD_IPI"},
        {"page.jb2", Bytes(64, 1), "not a photo format"},
        {"film.cine", Bytes(64, 1), "not a photo format"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string p = file(c.name);
        vx::test::writeBytes(p, c.bytes);
        auto image = loadImage(p);
        ASSERT_FALSE(image);
        EXPECT_NE(image.error().find(c.reason), std::string::npos) << image.error();
    }
}
