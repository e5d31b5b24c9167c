// A write either puts a complete file at the path or leaves the folder as it was.

#include "WriteTestSupport.h"

#include "platform/imaging/AtomicFile.h"
#include "platform/imaging/Writers.h"

#include <filesystem>
#include <fstream>

namespace vx::test {
namespace {

using namespace vx::imaging;

class AtomicWrite : public WriteTest {};

TEST_F(AtomicWrite, MissingFolderFailsWithAReasonAndLeavesNothing) {
    const Image image = photo(16, 16);
    const std::string out = folder() + "/no such folder/out.jpg";
    for (OutputFormat format : {OutputFormat::Jpeg, OutputFormat::Tiff, OutputFormat::Pdf,
                                OutputFormat::Exr, OutputFormat::Bmp, OutputFormat::J2c}) {
        const Status written = writeImage(image, out, format);
        EXPECT_FALSE(written.ok());
        EXPECT_TRUE(contains(written.error(), "no such folder")) << written.error();
        EXPECT_TRUE(contains(written.error(), "No such file or directory")) << written.error();
    }
    EXPECT_TRUE(names().empty());
}

// Encoders that refuse their input: CCITT at 24 bpp, JPEG compression at 1 bpp.
TEST_F(AtomicWrite, RefusedWriteKeepsTheExistingFile) {
    struct Case {
        OutputFormat format;
        EncodeOptions options;
        int width;
        const char* name;
        const char* reason;
    };
    EncodeOptions fax;
    fax.tiff.compression = TiffCompression::Fax4;
    EncodeOptions jpegMono;
    jpegMono.tiff.compression = TiffCompression::Jpeg;
    jpegMono.tiff.depth = PixelDepth::Mono1;
    const Case cases[] = {
        {OutputFormat::Tiff, fax, 16, "out.tif", "CCITT group 4 compression cannot store 24 bpp"},
        {OutputFormat::Tiff, jpegMono, 16, "mono.tif", "JPEG compression cannot store"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string out = file(c.name);
        std::ofstream(out) << "previous contents";
        const Status written = writeImage(photo(c.width, 16), out, c.format, c.options);
        EXPECT_FALSE(written.ok());
        EXPECT_TRUE(contains(written.error(), c.reason)) << written.error();
        EXPECT_EQ(bytesOf(out), "previous contents");
        EXPECT_EQ(names(), std::vector<std::string>{c.name}) << "no temporary file left";
        std::filesystem::remove(out);
    }
}

TEST_F(AtomicWrite, ReplacesAnExistingFileWhole) {
    const std::string out = file("photo.png");
    std::ofstream(out) << "previous contents";
    ASSERT_TRUE(writeImage(photo(16, 12), out, OutputFormat::Png).ok());
    EXPECT_EQ(readBack(out).width(), 16);
    EXPECT_EQ(names(), std::vector<std::string>{"photo.png"});
}

// libvips reads "name[options]" as options when given a file name; writers never give it one.
TEST_F(AtomicWrite, NameEndingInABracketIsWrittenAsIs) {
    const Image image = photo(16, 12);
    for (auto [format, name] : {std::pair{OutputFormat::Jpeg, "a.jpg[Q=5]"},
                                {OutputFormat::Png, "b.png[compression=9]"},
                                {OutputFormat::Gif, "c[1].gif]"},
                                {OutputFormat::Tiff, "d.tif[page=2]"},
                                {OutputFormat::Xpm, "e.xpm]"}}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(writeImage(image, file(name), format).ok());
        EXPECT_TRUE(std::filesystem::is_regular_file(file(name)));
        std::filesystem::remove(file(name));
    }
    EXPECT_TRUE(names().empty());
}

TEST_F(AtomicWrite, AtomicFileCommitsOrRemovesItsTemporaryFile) {
    const std::string target = file("data.bin");
    {
        auto f = AtomicFile::create(target);
        ASSERT_TRUE(f.ok()) << f.error();
        ASSERT_TRUE(f->write("abc", 3).ok());
        EXPECT_FALSE(std::filesystem::exists(target));
        EXPECT_EQ(names().size(), 1u);
    }
    EXPECT_TRUE(names().empty()) << "dropped without commit";
    auto f = AtomicFile::create(target);
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f->write("abc", 3).ok());
    ASSERT_TRUE(f->commit().ok());
    EXPECT_EQ(bytesOf(target), "abc");
    EXPECT_EQ(names(), std::vector<std::string>{"data.bin"});
    // A folder in the way: the rename fails and the temporary file goes.
    std::filesystem::create_directory(file("taken"));
    std::filesystem::create_directory(file("taken/inner"));
    auto g = AtomicFile::create(file("taken"));
    ASSERT_TRUE(g.ok());
    EXPECT_FALSE(g->commit().ok());
    EXPECT_EQ(names(), (std::vector<std::string>{"data.bin", "taken"}));
}

} // namespace
} // namespace vx::test
