#include "Fixtures.h"
#include "support/TempDir.h"

#include "platform/imaging/Loader.h"
#include "platform/imaging/Pages.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <vector>

using namespace vx::imaging;

namespace {

class BadInputTest : public vx::test::ImagingFileTest {};

} // namespace

// Every photo is untrusted: each of these must fail at once with a reason that names the
// file and the step, never hang, crash or hand back a grey picture.
TEST_F(BadInputTest, FailsWithTheFileAndTheStep) {
    struct Case {
        std::string name;
        std::function<void(const std::string&)> make;
        std::string step;
    };
    auto truncated = [this](const std::string& source) {
        return [this, source](const std::string& p) {
            const std::string whole = file("whole-" + source);
            vx::test::writePhoto(whole, 256, 256);
            vx::test::writeTruncatedCopy(whole, p, 0.5);
        };
    };
    const std::vector<Case> cases = {
        {"empty.jpg", [](const std::string& p) { vx::test::writeText(p, ""); }, "open"},
        {"text.jpg", [](const std::string& p) { vx::test::writeText(p, "not a photo\n"); },
         "identify"},
        {"fifo.jpg", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }, "open"},
        {"folder.jpg", [](const std::string& p) { ASSERT_EQ(mkdir(p.c_str(), 0700), 0); }, "open"},
        {"missing.jpg", [](const std::string&) {}, "open"},
        {"truncated.jpg", truncated("photo.jpg"), "decode"},
        {"truncated.png", truncated("photo.png"), "decode"},
        {"truncated.tif",
         [this](const std::string& p) {
             const std::string whole = file("whole.tif");
             vx::test::writeMultiPageTiff(whole, 256, 256, {{10, 20, 30}});
             vx::test::writeTruncatedCopy(whole, p, 0.5);
         },
         ""},
        {"huge.png", [](const std::string& p) { vx::test::writeHugePngHeader(p, 100000, 100000); },
         "size check"},
        {"huge-page.pdf",
         [](const std::string& p) {
             vx::test::writePdf(p, {{200000, 200000}}, "", "", "", "", "");
         },
         "size check"},
        {"huge-canvas.gif",
         [](const std::string& p) {
             vx::test::writeAnimatedGif(p, 4, 4, {{1, 2, 3}});
             vx::test::claimGifSize(p, 65535, 65535);
         },
         "size check"},
        // ImageMagick is only ever given its coder by name: scripts and vector formats that
        // would read other files or start programs are not recognised by content.
        {"drawing.tga",
         [](const std::string& p) {
             vx::test::writeText(p, "push graphic-context\nviewbox 0 0 8 8\n"
                                    "image over 0,0 8,8 '/etc/hostname'\npop graphic-context\n");
         },
         "read header"},
        {"postscript.wmf",
         [](const std::string& p) {
             vx::test::writeText(p, "%!PS-Adobe-3.0\n/Times findfont 12 scalefont setfont\n"
                                    "72 72 moveto (x) show showpage\n");
         },
         "read header"},
        {"vector.jpg",
         [](const std::string& p) {
             vx::test::writeText(p, "<svg xmlns='http://www.w3.org/2000/svg' width='8' "
                                    "height='8'><rect width='8' height='8'/></svg>\n");
         },
         "identify"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string p = file(c.name);
        c.make(p);
        auto image = loadImage(p);
        ASSERT_FALSE(image) << "loaded " << image->width() << " x " << image->height();
        EXPECT_EQ(image.error().rfind(p + ": ", 0), 0u) << image.error();
        if (!c.step.empty()) {
            EXPECT_NE(image.error().find(": " + c.step + ": "), std::string::npos) << image.error();
        }
    }
}

// A sequential load defers decoding: the damage shows where the pixels are read.
TEST_F(BadInputTest, SequentialLoadReportsDamageWhenRead) {
    const std::string whole = file("whole.jpg");
    const std::string cut = file("cut.jpg");
    vx::test::writePhoto(whole, 256, 256);
    vx::test::writeTruncatedCopy(whole, cut, 0.5);
    auto image = loadImage(cut, LoadOptions{.sequential = true});
    ASSERT_TRUE(image) << image.error();
    auto decoded = materialize(image.value());
    EXPECT_FALSE(decoded);
}

namespace {

// Flips a byte of the checksum of the `which`-th chunk of type `type` (-1: the last one).
void damageChecksum(const std::string& path, const std::string& type, int which) {
    std::vector<unsigned char> bytes = vx::test::readBytes(path);
    std::vector<std::size_t> found; // offsets of the chunks' checksums
    for (std::size_t at = 8; at + 12 <= bytes.size();) {
        const std::size_t length = std::size_t(bytes[at]) << 24 | std::size_t(bytes[at + 1]) << 16 |
                                   std::size_t(bytes[at + 2]) << 8 | bytes[at + 3];
        if (std::string(bytes.begin() + long(at) + 4, bytes.begin() + long(at) + 8) == type)
            found.push_back(at + 8 + length);
        at += 12 + length;
    }
    ASSERT_FALSE(found.empty()) << type;
    bytes[which < 0 ? found.back() : found.at(std::size_t(which))] ^= 0x5a;
    vx::test::writeBytes(path, bytes);
}

} // namespace

// A damaged critical chunk fails every time, even the last IDAT, whose checksum libpng only
// reads after the last row; a damaged ancillary chunk is dropped and the photo loads.
TEST_F(BadInputTest, PngChunkChecksums) {
    const std::string lastData = file("last-idat.png");
    vx::test::writePhoto(lastData, 600, 400);
    damageChecksum(lastData, "IDAT", -1);
    for (int attempt = 0; attempt < 10; ++attempt)
        for (const bool sequential : {false, true}) {
            auto image = loadImage(lastData, LoadOptions{.sequential = sequential});
            if (image)
                image = materialize(image.value());
            ASSERT_FALSE(image) << "attempt " << attempt;
            EXPECT_NE(image.error().find("IDAT chunk is damaged"), std::string::npos)
                << image.error();
        }

    // libvips writes the resolution in an ancillary pHYs chunk.
    const std::string resolution = file("resolution.png");
    vx::test::writePhoto(resolution, 60, 40);
    damageChecksum(resolution, "pHYs", 0);
    auto loaded = loadImage(resolution);
    ASSERT_TRUE(loaded) << loaded.error();
    EXPECT_EQ(loaded->width(), 60);
}
