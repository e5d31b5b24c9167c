/*
 * Checks the path helpers that pick an extension, base name, file name or folder out of a path,
 * and the type and extension texts taken from it.
 */
#include "core/common/PathParts.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace vx;

// Part 0 is the text after the last dot of the whole path, even one in a folder name, and part 1
// stops at the file name's first dot. Part 3 removes every copy of the file name, so /a/x/a/x
// gives /a//a/. Parts outside 0 to 3 give an empty text.
TEST(PathParts, FilePartTable) {
    struct Case {
        const char* path;
        int part;
        const char* expected;
    };
    const Case cases[] = {
        {"/pics/beach.png", 0, "png"},
        {"/pics/beach.png", 1, "beach"},
        {"/pics/beach.png", 2, "beach.png"},
        {"/pics/beach.png", 3, "/pics/"},
        {"/pics/IMG.0001.jpg", 1, "IMG"},
        {"/pics/holiday.beach.jpg", 0, "jpg"},
        {"/pi.cs/noext", 0, "cs/noext"}, // the last dot of the whole path
        {"/pi.cs/noext", 1, "noext"},
        {"noslash.tif", 2, "noslash.tif"},
        {"noslash.tif", 1, "noslash"},
        {"/a/x/a/x", 3, "/a//a/"}, // every occurrence removed
        {"/pics/beach.png", 4, ""},
        {"/pics/beach.png", -1, ""},
        {"/pics/ünïcode ä.JPG", 1, "ünïcode ä"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FilePart(QString::fromUtf8(c.path), c.part), QString::fromUtf8(c.expected))
            << c.path << " part " << c.part;
    }
}

TEST(PathParts, FileNameAndFolder) {
    EXPECT_EQ(GetFileName("/home/u/Jobs/trip.vlmx"), "trip.vlmx");
    EXPECT_EQ(GetFileName("trip.vlmx"), ""); // no separator: empty
    EXPECT_EQ(GetFileName("/home/u/"), "");
    EXPECT_EQ(trackname(""), "");
    EXPECT_EQ(GetOutputPath("/d/a/b.jpg"), "/d/a/");
    // GetFileName needs a separator, while GetOutputPath returns a path without one unchanged.
    EXPECT_EQ(GetOutputPath("b.jpg"), "b.jpg");
}

// The type is the trimmed extension in upper case; getCustomExtension trims but keeps the case.
TEST(PathParts, PhotoTypeAndExtension) {
    EXPECT_EQ(getPhotoType("photo.jpg"), "JPG");
    EXPECT_EQ(getPhotoType("scan.Tiff "), "TIFF");
    EXPECT_EQ(getPhotoType("IMG_1.cr2"), "CR2");
    EXPECT_EQ(getPhotoType("README"), "");
    EXPECT_EQ(getCustomExtension("/p/a.tif"), "tif");
    EXPECT_EQ(getCustomExtension("/p/a. tif "), "tif");
    EXPECT_EQ(getCustomExtension("/p/a"), "");
}
