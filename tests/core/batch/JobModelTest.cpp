/*
 * Checks the job model's pure parts without running a batch. It covers how a path becomes a list
 * row and which file names count as photos by their extension text alone. It also checks the two
 * default settings sets and when single-document output applies.
 */
#include "core/batch/Job.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace vx;

TEST(PhotoItem, RowFromPath) {
    // The name stops at the first dot and the format is the last suffix in upper case, so
    // "holiday.beach.jpg" gives "holiday" and "JPG". A path with no dot gives an empty format.
    const PhotoItem row = PhotoItem::fromPath("/pics/holiday.beach.jpg");
    EXPECT_EQ(row.name(), "holiday");
    EXPECT_EQ(row.format(), "JPG");
    EXPECT_EQ(row.statusText(), "0 %");
    EXPECT_EQ(row.Path, "/pics/holiday.beach.jpg");
    EXPECT_EQ(row.pathCell(), " /pics/holiday.beach.jpg");
    EXPECT_EQ(PhotoItem::fromPath("/pics/README").format(), "");
}

TEST(PhotoItem, AcceptedExtensionsByTextOnly) {
    // Pins the size of the extension list, so adding or dropping an extension must change this
    // count.
    EXPECT_EQ(supportedPhotoExtensions().size(), 106);
    for (const char* yes : {"a.JPG", "b.jpeg", "c.Tiff", "d.cr2", "e.jbig2", "f.ia", "/x/y.PDF",
                            "g.HEIC", "h.heif", "i.avif", "j.webp", "k.jxl"})
        EXPECT_TRUE(isSupportedPhoto(yes)) << yes;
    // Only the final suffix decides, so "d.jpg.bak" and "e.webp.part" are refused even though a
    // supported extension comes earlier.
    for (const char* no : {"a.cine", "b.txt", "c", "d.jpg.bak", "e.webp.part", "f.heics", "g.kla"})
        EXPECT_FALSE(isSupportedPhoto(no)) << no;
}

TEST(JobSettings, NewProjectAndProgramStartDefaults) {
    const JobSettings n = JobSettings::newProject("/home/u/Vellumix");
    EXPECT_EQ(n.txtOutputFolder, "/home/u/Vellumix");
    EXPECT_EQ(n.cboPhotoFormat, 4);
    EXPECT_TRUE(n.rbJPG24bpp && !n.rbJPG8bpp);
    EXPECT_EQ(n.sldJPEG2000CompressRate, 16);
    EXPECT_EQ(n.cboTIFFColorDepth, 2);
    EXPECT_EQ(n.cboGIFFrameInterval, 4);
    EXPECT_TRUE(n.chkOpenFolder && n.chkOverwrite && !n.chkAttributes && !n.chkNotify);
    EXPECT_EQ(n.txtCustomName, "[OriginalName]");
    EXPECT_TRUE(n.rb2Digit && !n.rb1Digit && !n.rb3Digit && !n.rbSpecify);
    EXPECT_EQ(n.cboFormat, 1);
    EXPECT_TRUE(n.rbCurrentDate && n.rbCurrentTime);

    const JobSettings s = JobSettings::programStart("/home/u/Vellumix");
    EXPECT_TRUE(s.chkNotify);
    // The two defaults may differ only in chkNotify; clearing it on a copy must give exactly the
    // new-project settings.
    JobSettings sWithoutNotify = s;
    sWithoutNotify.chkNotify = false;
    EXPECT_EQ(sWithoutNotify, n);
}

TEST(JobSettings, SingleDocumentOnlyForItsOwnFormat) {
    JobSettings s;
    s.chkTIFFSingle = s.chkPDFSingle = s.chkGIFSingle = true;
    // With all three boxes ticked, only formats 1, 5 and 8 give a single document.
    for (int format = 0; format < 14; ++format) {
        s.cboPhotoFormat = format;
        EXPECT_EQ(s.singleDocument(), format == 1 || format == 5 || format == 8) << format;
    }
    // Unticking the TIFF box turns format 8 off, which shows that box belongs to format 8.
    s.cboPhotoFormat = 8;
    s.chkTIFFSingle = false;
    EXPECT_FALSE(s.singleDocument());
}
