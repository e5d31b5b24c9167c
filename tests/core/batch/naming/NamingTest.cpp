/*
 * Checks how OutputNaming turns job settings, a source path, a page number and a NamingState into
 * an output path. It also checks the helpers around it: counter and index texts, date and time
 * texts, the capture moment read from a photo's texts, kept subfolders, the format table, and the
 * option setters that keep settings in range. Most cases build JobSettings with jpgTo or
 * customName, wrap them in an OutputNaming and call GetOutputFilePath. Some tests change the
 * settings after the OutputNaming is built and expect the change to show, so the naming reads its
 * settings at each call and they must outlive it. The disk tests write real files and set their
 * modification time to a fixed moment.
 */
#include "core/batch/OutputFormats.h"
#include "core/batch/OutputNaming.h"
#include "core/batch/SettingsChanges.h"
#include "support/QtPrinters.h"
#include "support/TaggedPhoto.h"
#include "support/TempDir.h"

#include <QFile>
#include <gtest/gtest.h>
#include <iterator>

using namespace vx;

namespace {

// A fixed moment passed as the current time, so [Date] and [Time] produce known texts such as
// 25-12-2009 and 14-05-09.
const QDateTime christmas(QDate(2009, 12, 25), QTime(14, 5, 9));

// Position 4 of the format table is JPG, so every name here ends in .jpg unless a case changes the
// format.
JobSettings jpgTo(const QString& folder) {
    JobSettings s = JobSettings::newProject(folder);
    s.cboPhotoFormat = 4;
    return s;
}

// cboRename 1 makes the output name follow txtCustomName, as the cases below show; the folder
// stays /out.
JobSettings customName(const QString& tmpl) {
    JobSettings s = jpgTo("/out");
    s.cboRename = 1;
    s.txtCustomName = tmpl;
    return s;
}

// Page 0 adds no page suffix. photoIndex feeds the (NN) index, and photosStarted feeds [Counter],
// which is the start value plus photosStarted minus one.
struct NameCase {
    const char* what;
    JobSettings settings;
    QString source;
    int page;
    int photoIndex;
    int photosStarted;
    QString expected;
};

} // namespace

TEST(OutputNaming, TableOfNames) {
    // Assigning a radio field leaves its siblings alone, so the default two-digit choice is
    // cleared by hand.
    JobSettings threeDigits = customName("[OriginalName]_[Counter]");
    threeDigits.rb2Digit = false;
    threeDigits.rb3Digit = true;

    // The counter starts at 10 with four digits and the TIF format; with photosStarted 4 the
    // counter is 10 + 4 - 1 = 13, written 0013.
    JobSettings specify4 = customName("x[Counter]");
    specify4.cboPhotoFormat = 8;
    specify4.rb2Digit = false;
    specify4.rbSpecify = true;
    specify4.txtSpecify = "4";
    specify4.txtCounterStart = "10";

    // The start value is already wider than the four-digit mask; the text is never cut, and the
    // next photo gives 1000000.
    JobSettings bigStart = customName("[Counter]");
    bigStart.rb2Digit = false;
    bigStart.rbSpecify = true;
    bigStart.txtSpecify = "4";
    bigStart.txtCounterStart = "999999";

    JobSettings specifyOdd = customName("n[Counter]");
    specifyOdd.rb2Digit = false;
    specifyOdd.rbSpecify = true;
    specifyOdd.txtSpecify = "11"; // not one of "1" to "10": plain decimal

    // TIF with its single-document box puts all pages into one file, so the page number is dropped
    // from the name.
    JobSettings singleTif = jpgTo("/out");
    singleTif.cboPhotoFormat = 8;
    singleTif.chkTIFFSingle = true;
    JobSettings singleTifNamed = singleTif;
    singleTifNamed.cboRename = 1;
    singleTifNamed.txtCustomName = "Doc[Counter]";
    JobSettings tifBoxOnJpg = jpgTo("/out"); // only the chosen format's box counts
    tifBoxOnJpg.chkTIFFSingle = true;

    // Writing beside the source puts the output in /a, which here is the very path of the source.
    JobSettings sourceFolder = jpgTo("/out");
    sourceFolder.chkOutputSourceFolder = true;
    // An empty output folder gives names directly under the root folder.
    JobSettings emptyFolder = jpgTo("");
    // Position 3 is J2C, whose files end in .jpc; the trailing slash of /out/ is not doubled.
    JobSettings j2c = jpgTo("/out/");
    j2c.cboPhotoFormat = 3;

    // Format 0 is dd-mm-yyyy, so [Date] reads 25-12-2009; the template has neither [Counter] nor
    // [OriginalName], so (01) follows.
    JobSettings dateName = customName("[Date]");
    dateName.cboFormat = 0;
    // [Time] reads hh-mm-ss, and the [Counter] token keeps the index away.
    JobSettings timeName = customName("[Time]_[Counter]");

    // Without a custom name the base name is taken up to the first dot, and no index separates two
    // sources with the same base name, as the IMG cases show. A token is replaced only in its
    // exact case, yet [originalname] drops the index just as [OriginalName] does, so the index
    // check ignores case.
    const std::vector<NameCase> cases = {
        {"original name", jpgTo("/out"), "/pics/beach.png", 0, 1, 1, "/out/beach.jpg"},
        {"page of a multi-page source", jpgTo("/out"), "/pics/scan.tif", 2, 1, 1,
         "/out/scan-2.jpg"},
        {"base name up to the first dot", jpgTo("/out"), "/pics/IMG.0001.jpg", 0, 1, 1,
         "/out/IMG.jpg"},
        {"same base name", jpgTo("/out"), "/pics/IMG.0002.jpg", 0, 2, 2, "/out/IMG.jpg"},
        {"name and counter", threeDigits, "/pics/beach.png", 0, 2, 2, "/out/beach_002.jpg"},
        {"fixed name gets the index", customName("Holiday"), "/p/a.jpg", 0, 3, 3,
         "/out/Holiday(03).jpg"},
        {"index of three digits", customName("Holiday"), "/p/a.jpg", 0, 123, 123,
         "/out/Holiday(123).jpg"},
        {"date then index", dateName, "/p/a.jpg", 0, 1, 1, "/out/25-12-2009(01).jpg"},
        {"time and counter", timeName, "/p/a.jpg", 0, 1, 1, "/out/14-05-09_01.jpg"},
        {"original extension", customName("[OriginalName].[Extension]"), "/p/a.tif", 0, 1, 1,
         "/out/a.tif.jpg"},
        {"token in other case is text", customName("[originalname]"), "/p/a.tif", 0, 1, 1,
         "/out/[originalname].jpg"},
        {"five characters are no template", customName("[Dat]"), "/p/a.tif", 0, 1, 1,
         "/out/[Dat](01).jpg"},
        {"short name", customName("abc"), "/p/a.tif", 0, 1, 1, "/out/abc(01).jpg"},
        {"unknown bracket copied", customName("[Foo]-[Counter]"), "/p/a.tif", 0, 5, 5,
         "/out/[Foo]-05.jpg"},
        {"counter on a page", specify4, "/p/s.tif", 2, 4, 4, "/out/x0013-2.tif"},
        {"counter start 999999", bigStart, "/p/a.jpg", 0, 1, 1, "/out/999999.jpg"},
        {"counter grows past its mask", bigStart, "/p/a.jpg", 0, 2, 2, "/out/1000000.jpg"},
        {"odd digit count", specifyOdd, "/p/a.jpg", 0, 7, 7, "/out/n7.jpg"},
        {"single document ignores the page", singleTif, "/p/scan.tif", 3, 1, 1, "/out/scan.tif"},
        {"single document named", singleTifNamed, "/p/scan.tif", 2, 1, 1, "/out/Doc01.tif"},
        {"box of another format", tifBoxOnJpg, "/p/scan.tif", 2, 1, 1, "/out/scan-2.jpg"},
        {"source folder", sourceFolder, "/a/b.jpg", 0, 1, 1, "/a/b.jpg"},
        {"empty output folder is the root", emptyFolder, "/a/b.png", 0, 1, 1, "/b.jpg"},
        {"J2C writes .jpc", j2c, "/a/b.png", 0, 1, 1, "/out/b.jpc"},
    };
    // A fresh OutputNaming per case, since each case carries its own settings.
    for (const NameCase& c : cases) {
        const OutputNaming naming(c.settings);
        // The fields are photoIndex, photosStarted and the moment used as now, in that order.
        const NamingState state{c.photoIndex, c.photosStarted, christmas};
        EXPECT_EQ(naming.GetOutputFilePath(c.source, c.page, state), c.expected) << c.what;
    }
}

// The index has at least two digits, and it is left out when the template names [OriginalName] or
// [Counter] in any letter case.
TEST(OutputNaming, IndexSuffix) {
    EXPECT_EQ(indexSuffix("Holiday", 1), "(01)");
    EXPECT_EQ(indexSuffix("Holiday", 12), "(12)");
    EXPECT_EQ(indexSuffix("Holiday", 123), "(123)");
    EXPECT_EQ(indexSuffix("x[ORIGINALNAME]", 1), "");
    EXPECT_EQ(indexSuffix("x[counter]", 1), "");
}

// naming is built before s changes, and each expectation below follows the change, so
// getCounterText reads the settings at the call.
TEST(OutputNaming, CounterMasks) {
    JobSettings s = jpgTo("/out");
    const OutputNaming naming(s);
    // Radio fields are assigned directly, so each choice is turned off before the next is turned
    // on.
    s.rb2Digit = false;
    s.rb1Digit = true;
    EXPECT_EQ(naming.getCounterText(1), "1");
    s.rb1Digit = false;
    s.rb3Digit = true;
    EXPECT_EQ(naming.getCounterText(15), "015");
    s.rb3Digit = false;
    s.rbSpecify = true;
    s.txtSpecify = "4";
    // Specify with 4 pads to four digits, so 1 becomes 0001.
    EXPECT_EQ(naming.getCounterText(1), "0001");
    s.txtSpecify = "10";
    // With start 0 the third photo gets 0 + 3 - 1 = 2, padded to ten digits.
    s.txtCounterStart = "0";
    EXPECT_EQ(naming.getCounterText(3), "0000000002");
}

// dateText takes a position in the cboFormat list; a position past its four entries gives an empty
// text.
TEST(OutputNaming, DateAndTimeFormats) {
    const QDate d(2009, 12, 25);
    EXPECT_EQ(dateText(d, 0), "25-12-2009");
    EXPECT_EQ(dateText(d, 1), "12-25-2009");
    EXPECT_EQ(dateText(d, 2), "25.12.2009");
    EXPECT_EQ(dateText(d, 3), "12.25.2009");
    EXPECT_EQ(dateText(d, 4), "");
    JobSettings s = jpgTo("/out");
    const OutputNaming naming(s);
    EXPECT_EQ(naming.getDateText("/none", christmas), "12-25-2009"); // default: mm-dd-yyyy
    // The time reads hh-mm-ss from the given moment.
    EXPECT_EQ(naming.getTimeText("/none", christmas), "14-05-09");
    // Switching to the photo's own date takes the text from the file, so a path that does not
    // exist gives an empty date.
    s.rbCurrentDate = false;
    s.rbPhotoDate = true;
    s.rbCurrentTime = false;
    s.rbPhotoTime = true;
    EXPECT_EQ(naming.getDateText("/no/such/photo.jpg", christmas), ""); // vanished source
}

class OutputNamingDisk : public vx::test::TempDirTest {};

// The file's modification time is Christmas 2009 while now is 2030, so the name shows that the
// date and time came from the file.
TEST_F(OutputNamingDisk, PhotoDateAndCaseChangedOutputs) {
    const QString photo = path("p.jpg");
    {
        QFile f(photo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
        // Flushing before setting the time keeps the buffered byte, written at close, from moving
        // the modification time again.
        f.flush();
        ASSERT_TRUE(f.setFileTime(christmas, QFileDevice::FileModificationTime));
    }
    JobSettings s = customName("[Date] [Time]");
    // Output goes into the test folder so the existence checks below look at real files.
    s.txtOutputFolder = tmp.path();
    s.rbCurrentDate = false;
    s.rbPhotoDate = true;
    s.rbCurrentTime = false;
    s.rbPhotoTime = true;
    // Case option 1 turns the extension to upper case in casedOutputPath, while GetOutputFilePath
    // keeps .jpg.
    s.chkCases = true;
    s.cboCases = 1;
    const OutputNaming naming(s);
    const NamingState state{1, 1, QDateTime(QDate(2030, 1, 1), QTime(0, 0))};
    const QString out = naming.GetOutputFilePath(photo, 0, state);
    EXPECT_EQ(out, path("12-25-2009 14-05-09(01).jpg"));
    EXPECT_EQ(naming.casedOutputPath(out), path("12-25-2009 14-05-09(01).JPG"));

    // A file the case option renamed in an earlier run is found as well.
    EXPECT_FALSE(naming.OutputFileExists(photo, 0, state));
    // Only the upper-case file is made, so OutputFileExists must look at the cased path as well as
    // the plain one.
    QFile cased(naming.casedOutputPath(out));
    ASSERT_TRUE(cased.open(QIODevice::WriteOnly));
    cased.close();
    EXPECT_TRUE(naming.OutputFileExists(photo, 0, state));
}

// Tags and a file time are written for each case; the name shows which moment and which camera
// text each token took.
TEST_F(OutputNamingDisk, NamesFromWhatThePhotoSays) {
    using vx::test::PhotoTags;
    // Which moment [Date] and [Time] read: the file's, the camera's (else the file's), or now.
    enum class Moment { File, Taken, Current };
    struct Case {
        const char* tmpl;
        Moment moment;
        PhotoTags tags;
        const char* source; // below the test folder; modified at Christmas 2009, 14:05:09
        const char* expected;
    };
    // The second and third fields differ by one second, and the first case expects :30, so the
    // second field wins over the third.
    const PhotoTags shot{"", "2019:05:04 10:20:30", "2019:05:04 10:20:31", "", ""};
    // In these cases an empty second field falls back to the third, an all-zero text counts as
    // absent, a time with an offset keeps its clock time, a date alone means midnight, and no
    // usable text falls back to the file time. The camera text is trimmed, loses forbidden
    // characters and adds nothing when absent. [Folder] is the name of the source's own folder.
    const std::vector<Case> cases = {
        {"[Date]_[Time]", Moment::Taken, shot, "a.jpg", "04-05-2019_10-20-30(01).jpg"},
        {"[Date]_[Time]",
         Moment::Taken,
         {"", "", "2018:03:02 01:02:03", "", ""},
         "a.jpg",
         "02-03-2018_01-02-03(01).jpg"},
        {"[Date]_[Time]",
         Moment::Taken,
         {"", "0000:00:00 00:00:00", "2018:03:02 01:02:03", "", ""},
         "a.jpg",
         "02-03-2018_01-02-03(01).jpg"},
        {"[Date]_[Time]",
         Moment::Taken,
         {"", "", "", "2016-05-04T10:11+02:00", ""},
         "a.jpg",
         "04-05-2016_10-11-00(01).jpg"},
        {"[Date]_[Time]",
         Moment::Taken,
         {"", "", "", "", "2015-01-31"},
         "a.jpg",
         "31-01-2015_00-00-00(01).jpg"},
        {"[Date]_[Time]", Moment::Taken, {}, "a.jpg", "25-12-2009_14-05-09(01).jpg"},
        {"[Date]_[Time]", Moment::File, shot, "a.jpg", "25-12-2009_14-05-09(01).jpg"},
        {"[Date]_[Time]", Moment::Current, shot, "a.jpg", "01-01-2030_00-00-00(01).jpg"},
        {"[Camera]-[Counter]",
         Moment::Current,
         {"  Canon EOS 5D ", "", "", "", ""},
         "a.jpg",
         "Canon EOS 5D-07.jpg"},
        {"[Camera]", Moment::Current, {"A/B:C*D", "", "", "", ""}, "a.jpg", "ABCD(01).jpg"},
        {"x[Camera]", Moment::Current, {}, "a.jpg", "x(01).jpg"},
        {"[Folder]_[OriginalName]", Moment::Current, {}, "shoot 1/a.jpg", "shoot 1_a.jpg"},
        {"[Folder][Camera]",
         Moment::Current,
         {"X100", "", "", "", ""},
         "day/a.jpg",
         "dayX100(01).jpg"},
        {"[Camera] [Date]",
         Moment::Taken,
         {"X100", "2021:07:08 09:10:11", "", "", ""},
         "b.png",
         "X100 08-07-2021(01).jpg"},
        {"[Fo]", Moment::Current, {}, "day/a.jpg", "[Fo](01).jpg"},
        {"[camera]", Moment::Current, {"X100", "", "", "", ""}, "a.jpg", "[camera](01).jpg"},
    };
    // The moment used as now for every case; only the Current cases show it in the name.
    const QDateTime newYear(QDate(2030, 1, 1), QTime(0, 0));
    for (const Case& c : cases) {
        const QString source = path(QString::fromUtf8(c.source));
        // Sources such as shoot 1/a.jpg need their folder made first.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(source).absolutePath()));
        vx::test::writeTaggedPhoto(source, c.tags);
        {
            // The time is set after the tags are written, since writing them would change it;
            // ReadWrite opens the file without the truncation that WriteOnly brings.
            QFile f(source);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            ASSERT_TRUE(f.setFileTime(christmas, QFileDevice::FileModificationTime));
        }
        JobSettings s = customName(QString::fromUtf8(c.tmpl));
        // Position 0 is dd-mm-yyyy, which the expected names use.
        s.cboFormat = 0;
        // Picks the date or time radio member that matches the case's moment and sets it through
        // setRadioButton.
        const auto pick = [&](bool JobSettings::*file, bool JobSettings::*taken,
                              bool JobSettings::*current) {
            setRadioButton(s,
                           c.moment == Moment::File    ? file
                           : c.moment == Moment::Taken ? taken
                                                       : current,
                           true);
        };
        pick(&JobSettings::rbPhotoDate, &JobSettings::rbTakenDate, &JobSettings::rbCurrentDate);
        pick(&JobSettings::rbPhotoTime, &JobSettings::rbTakenTime, &JobSettings::rbCurrentTime);
        const OutputNaming naming(s);
        // Index 1 gives (01), and seven photos started give counter 07.
        EXPECT_EQ(naming.GetOutputFilePath(source, 0, NamingState{1, 7, newYear}),
                  "/out/" + QString::fromUtf8(c.expected))
            << c.tmpl << " on " << c.source;
    }
}

// takenMoment takes the first text that parses. The blank colon pattern is skipped, fractions of a
// second, Z and offsets are dropped, and a bare date is midnight. A year alone, month 13 or an
// empty list give an invalid QDateTime.
TEST(OutputNaming, TakenMomentTexts) {
    const struct {
        QStringList texts;
        QDateTime expected;
    } cases[] = {
        {{"2019:05:04 10:20:30"}, QDateTime(QDate(2019, 5, 4), QTime(10, 20, 30))},
        {{"    :  :     :  :  ", "2019-05-04T10:20:30.25Z"},
         QDateTime(QDate(2019, 5, 4), QTime(10, 20, 30))},
        {{"2019-05-04T10:20-07:00"}, QDateTime(QDate(2019, 5, 4), QTime(10, 20))},
        {{"2019-05-04"}, QDateTime(QDate(2019, 5, 4), QTime(0, 0))},
        {{"2019"}, QDateTime()},
        {{"2019:13:01 00:00:00"}, QDateTime()},
        {{}, QDateTime()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(takenMoment(c.texts), c.expected) << c.texts.join(u'|').toStdString();
}

// The second constructor argument is the root the sources were gathered from; with chkKeepFolders,
// a source's folders below it are repeated under /out.
TEST(OutputNaming, KeptSubfolders) {
    struct Case {
        const char* what;
        bool keep;
        bool sourceFolder;
        const char* root;
        const char* source;
        const char* expected;
    } cases[] = {
        {"below the root", true, false, "/shoot", "/shoot/b/c/y.png", "/out/b/c/y.jpg"},
        {"in the root", true, false, "/shoot", "/shoot/z.jpg", "/out/z.jpg"},
        {"option off", false, false, "/shoot", "/shoot/b/c/y.png", "/out/y.jpg"},
        {"beside the source", true, true, "/shoot", "/shoot/b/y.png", "/shoot/b/y.jpg"},
        {"outside the root", true, false, "/shoot", "/elsewhere/y.png", "/out/y.jpg"},
        {"no root", true, false, "", "/shoot/b/y.png", "/out/y.jpg"},
        {"a sibling that shares the prefix", true, false, "/shoot", "/shoot2/y.png", "/out/y.jpg"},
    };
    // Writing beside the source wins over keeping folders. /shoot2 is not below /shoot although
    // its text starts with it, so the root is matched by whole folder names.
    for (const Case& c : cases) {
        JobSettings s = jpgTo("/out");
        s.chkKeepFolders = c.keep;
        s.chkOutputSourceFolder = c.sourceFolder;
        const OutputNaming naming(s, QString::fromUtf8(c.root));
        EXPECT_EQ(naming.GetOutputFilePath(QString::fromUtf8(c.source), 0, NamingState{}),
                  QString::fromUtf8(c.expected))
            << c.what;
    }
}

// Extensions by format position; the static_assert keeps the table and outputFormatCount the same
// length.
TEST(OutputFormats, ExtensionsAndEntries) {
    const char* ext[] = {".bmp", ".gif", ".jp2", ".jpc",  ".jpg", ".pdf", ".png",
                         ".tga", ".tif", ".ico", ".wbmp", ".exr", ".pnm", ".xpm",
                         ".webp", ".avif", ".jxl", ".heic"};
    static_assert(std::size(ext) == outputFormatCount);
    for (int i = 0; i < outputFormatCount; ++i)
        EXPECT_EQ(getOutputExtension(i), ext[i]) << i;
    // Positions outside the table, on either side, give an empty extension.
    EXPECT_EQ(getOutputExtension(outputFormatCount), "");
    EXPECT_EQ(getOutputExtension(-1), "");
    EXPECT_EQ(outputFormatEntry(4), "JPG - Joint Photographic Expert Group");
}

TEST(OutputFormats, OneRowPerFormat) {
    // Each row stands at its own position, names the writer of that number, and only TIF, PDF
    // and GIF hold several pages, each through its own check box.
    for (int i = 0; i < outputFormatCount; ++i) {
        ASSERT_NE(outputFormat(i), nullptr);
        EXPECT_EQ(outputFormat(i)->position, i);
        EXPECT_EQ(int(outputFormat(i)->writer), i);
    }
    EXPECT_EQ(outputFormat(1)->singleDocumentBox, &JobSettings::chkGIFSingle);
    EXPECT_EQ(outputFormat(5)->singleDocumentBox, &JobSettings::chkPDFSingle);
    EXPECT_EQ(outputFormat(8)->singleDocumentBox, &JobSettings::chkTIFFSingle);
    // The count of 3 matches the three boxes checked above, so no other format can be
    // single-document.
    int multiPage = 0;
    for (int i = 0; i < outputFormatCount; ++i)
        multiPage += canBeSingleDocument(i) ? 1 : 0;
    EXPECT_EQ(multiPage, 3);
    EXPECT_FALSE(canBeSingleDocument(14));
    // The GIF frame interval list has 25 entries ending at 500.
    EXPECT_EQ(listEntriesOf(&JobSettings::cboGIFFrameInterval).size(), 25);
    EXPECT_EQ(listEntriesOf(&JobSettings::cboGIFFrameInterval).back(), "500");
    EXPECT_EQ(listEntriesOf(&JobSettings::cboTIFFCompression).at(tiffJpegCompression),
              "JPEG - Best Quality / Medium Size");
}

// setTxtSpecify clamps 15 to the largest digit count, 10, and stepping returns false when it
// cannot move past 1 or 10. The counter start wraps: 999999 + 1 gives 0, and 0 - 1 gives 999999.
TEST(TokenOptions, CounterDigitsAndStartValue) {
    JobSettings s = JobSettings::newProject("/out");
    setTxtSpecify(s, "15");
    EXPECT_EQ(s.txtSpecify, "10");
    EXPECT_FALSE(stepTxtSpecify(s, +1));
    EXPECT_EQ(s.txtSpecify, "10");
    setTxtSpecify(s, "4");
    stepTxtSpecify(s, +1);
    EXPECT_EQ(s.txtSpecify, "5");
    setTxtSpecify(s, "1");
    EXPECT_FALSE(stepTxtSpecify(s, -1));
    setTxtCounterStart(s, "999999");
    stepTxtCounterStart(s, +1);
    EXPECT_EQ(s.txtCounterStart, "0");
    stepTxtCounterStart(s, -1);
    EXPECT_EQ(s.txtCounterStart, "999999");
    setTxtCounterStart(s, "41");
    stepTxtCounterStart(s, +1);
    EXPECT_EQ(s.txtCounterStart, "42");
    EXPECT_EQ(listEntriesOf(&JobSettings::cboFormat),
              QStringList({"dd-mm-yyyy", "mm-dd-yyyy", "dd.mm.yy", "mm.dd.yy"}));
}

// useCurrentDate returns true while it changes something, puts the date format back to position 1
// and leaves the counter's radio group alone.
TEST(TokenOptions, CurrentDateAndTimeResetOnlyThemselves) {
    JobSettings s = JobSettings::newProject("/out");
    setRadioButton(s, &JobSettings::rb3Digit, true);
    setRadioButton(s, &JobSettings::rbPhotoDate, true);
    setListPosition(s, &JobSettings::cboFormat, 0);
    setRadioButton(s, &JobSettings::rbPhotoTime, true);
    EXPECT_TRUE(useCurrentDate(s));
    EXPECT_TRUE(s.rbCurrentDate && !s.rbPhotoDate);
    EXPECT_EQ(s.cboFormat, 1);
    EXPECT_FALSE(useCurrentDate(s)); // already the defaults
    EXPECT_TRUE(useCurrentTime(s));
    EXPECT_TRUE(s.rbCurrentTime && !s.rbPhotoTime);
    EXPECT_TRUE(s.rb3Digit); // the counter's choice stays
}

TEST(OutputNaming, ForbiddenCharactersNeverReachTheName) {
    // A template the box would refuse (from a project file, or set directly) cannot name a
    // folder: separators and the other refused characters are dropped where the name is built.
    struct Case {
        const char* tmpl;
        const char* name;
    } cases[] = {
        {"../../etc/[OriginalName]", "....etcbeach.jpg"},
        {"..\\x", "..x(01).jpg"},
        {"..", "..(01).jpg"},
        {"a/b:c?d*e\"f<g>h|i", "abcdefghi(01).jpg"},
        {"/[Counter]", "01.jpg"},
    };
    // In the first case the slashes go but the dots stay, giving ....etcbeach.jpg, and
    // [OriginalName] keeps the index away. /[Counter] loses its slash and is just the counter.
    JobSettings s = jpgTo("/out");
    s.cboRename = 1;
    s.rb2Digit = true;
    // naming is built once and reads txtCustomName at each call, so the loop only changes s.
    const OutputNaming naming(s);
    for (const Case& c : cases) {
        s.txtCustomName = QString::fromUtf8(c.tmpl);
        const QString out = naming.GetOutputFilePath("/pics/beach.png", 0, NamingState{});
        EXPECT_EQ(out, "/out/" + QString::fromUtf8(c.name)) << c.tmpl;
    }
    // The template box itself refuses them too, however the text arrives.
    setText(s, &JobSettings::txtCustomName, "x/../y\\z");
    EXPECT_EQ(s.txtCustomName, "x..yz");
}
