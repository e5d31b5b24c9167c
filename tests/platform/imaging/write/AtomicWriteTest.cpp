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

// A file encoded before its name is known: the writers put their bytes straight into its
// temporary file (no second one renamed over it), a write tried again replaces what the first
// left, and only the owner's commit moves it into place.
TEST_F(AtomicWrite, LentFileTakesTheWritersBytesUntilItsOwnerCommits) {
    struct Case {
        OutputFormat format;
        const char* name;
    };
    // Encoders through a libvips target, our own writers on the descriptor, and libtiff and
    // cairo, which open the file themselves.
    const Case cases[] = {{OutputFormat::Jpeg, "out.jpg"},
                          {OutputFormat::Png, "out.png"},
                          {OutputFormat::Tiff, "out.tif"},
                          {OutputFormat::Pdf, "out.pdf"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto lender = AtomicFile::create(file("unnamed"));
        ASSERT_TRUE(lender.ok()) << lender.error();
        const std::string temp = lender->tempPath();
        {
            const AtomicFile::Lend lend(lender.value());
            ASSERT_TRUE(writeImage(photo(64, 48), temp, c.format).ok());
            // Tried again, smaller: nothing of the first write may be left behind it.
            ASSERT_TRUE(writeImage(photo(20, 10), temp, c.format).ok());
        }
        EXPECT_EQ(names().size(), 1u) << "the lent file only, no other temporary file";
        ASSERT_TRUE(lender->commitAs(file(c.name)).ok());
        EXPECT_EQ(names(), std::vector<std::string>{c.name});
        if (c.format != OutputFormat::Pdf) {
            const vips::VImage back = readBack(file(c.name));
            EXPECT_EQ(back.width(), 20);
            EXPECT_EQ(back.height(), 10);
        }
        std::filesystem::remove(file(c.name));
    }
}

TEST_F(AtomicWrite, LentFileDroppedByItsOwnerLeavesNothing) {
    {
        auto lender = AtomicFile::create(file("unnamed"));
        ASSERT_TRUE(lender.ok()) << lender.error();
        const AtomicFile::Lend lend(lender.value());
        ASSERT_TRUE(writeImage(photo(16, 16), lender->tempPath(), OutputFormat::Png).ok());
    }
    EXPECT_TRUE(names().empty());
    // Once the lend has ended, a write to the same name is an ordinary one again.
    auto lender = AtomicFile::create(file("unnamed"));
    ASSERT_TRUE(lender.ok());
    const std::string temp = lender->tempPath();
    ASSERT_TRUE(writeImage(photo(16, 16), temp, OutputFormat::Png).ok());
    lender->discard();
    EXPECT_TRUE(names().empty()) << "replaced by a complete file, then removed with it";
}

} // namespace
} // namespace vx::test
