#include "Fixtures.h"
#include "support/TempDir.h"

#include "platform/imaging/Loader.h"
#include "platform/imaging/Pages.h"

#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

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
