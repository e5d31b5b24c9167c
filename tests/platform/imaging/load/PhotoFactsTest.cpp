// The date taken and the camera of a photo, read from the metadata of every format that
// carries it, without decoding the picture.

#include "Fixtures.h"

#include "platform/imaging/PhotoFacts.h"
#include "support/TaggedPhoto.h"

#include <gtest/gtest.h>

namespace vx::test {
namespace {

using Texts = std::vector<std::string>;

class PhotoFactsTest : public ImagingFileTest {};

TEST_F(PhotoFactsTest, EveryFormatGivesItsCameraAndDates) {
    const PhotoTags all{"Canon EOS 5D ", "2019:05:04 10:20:30", "2019:05:04 10:20:31",
                        "2018-01-02T03:04:05", "2017-06-07T08:09:10+02:00"};
    const PhotoTags exifOnly{"NIKON D850", "2020:02:29 23:59:58", "", "", ""};
    struct Case {
        const char* name;
        PhotoTags tags;
        Texts taken;
        std::string model;
    };
    // libvips' HEIF saver writes the EXIF block only; PNG and WebP get theirs from libvips too.
    const Texts everyDate = {"2019:05:04 10:20:30", "2019:05:04 10:20:31", "2018-01-02T03:04:05",
                             "2017-06-07T08:09:10+02:00"};
    const Texts exifDates = {"2019:05:04 10:20:30", "2019:05:04 10:20:31"};
    const std::vector<Case> cases = {
        {"all.jpg", all, everyDate, "Canon EOS 5D "},
        {"all.tif", all, everyDate, "Canon EOS 5D "},
        {"all.jxl", all, everyDate, "Canon EOS 5D "},
        {"all.webp", all, everyDate, "Canon EOS 5D "},
        {"all.heic", all, exifDates, "Canon EOS 5D "},
        {"all.avif", all, exifDates, "Canon EOS 5D "},
        {"exif.png", exifOnly, {"2020:02:29 23:59:58"}, "NIKON D850"},
        {"exif.dng", exifOnly, {"2020:02:29 23:59:58"}, "NIKON D850"},
        {"xmp.jpg", {"", "", "", "", "2016-05-04T10:11"}, {"2016-05-04T10:11"}, ""},
        {"none.jpg", {}, {}, ""},
        {"none.tif", {}, {}, ""},
    };
    for (const Case& c : cases) {
        writeTaggedPhoto(path(QString::fromLatin1(c.name)), c.tags);
        const auto facts = imaging::readPhotoFacts(file(c.name));
        ASSERT_TRUE(facts) << c.name << ": " << facts.error();
        EXPECT_EQ(facts->takenTexts, c.taken) << c.name;
        EXPECT_EQ(facts->cameraModel, c.model) << c.name;
    }
}

TEST_F(PhotoFactsTest, CameraRawThroughItsDirectories) {
    writeLinearDng(file("shot.dng"), 16, 12, {90, 120, 150});
    const auto facts = imaging::readPhotoFacts(file("shot.dng"));
    ASSERT_TRUE(facts) << facts.error();
    EXPECT_EQ(facts->cameraModel, "Test");
    EXPECT_TRUE(facts->takenTexts.empty());
}

TEST_F(PhotoFactsTest, FilesWithoutFactsOrWithout) {
    writeText(file("notes.jpg"), "not a photo at all");
    const auto garbage = imaging::readPhotoFacts(file("notes.jpg"));
    ASSERT_TRUE(garbage) << garbage.error();
    EXPECT_TRUE(garbage->takenTexts.empty());
    EXPECT_EQ(garbage->cameraModel, "");

    EXPECT_FALSE(imaging::readPhotoFacts(file("missing.jpg")));
    EXPECT_FALSE(imaging::readPhotoFacts(path(QString()).toStdString())); // a folder
}

} // namespace
} // namespace vx::test
