#include "core/persist/ProjectFile.h"
#include "core/filters/FilterCatalogue.h"
#include "support/QtPrinters.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace vx;

namespace {

class ProjectFileTest : public vx::test::TempDirTest {
protected:
    // An empty file stands in for a photo: loading checks only that it exists.
    QString makePhoto(const QString& relative) {
        const QString p = path(relative);
        QDir().mkpath(QFileInfo(p).path());
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        return p;
    }
    QString writeText(const QByteArray& bytes, const QString& name = "p.vlmx") {
        const QString p = path(name);
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return p;
    }
    static QByteArray readFile(const QString& p) {
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
    // The file of a new job, saved by the program itself, as the base of hand edits.
    QByteArray newProjectText() {
        Job job;
        job.settings = JobSettings::newProject("/out");
        const QString p = path("base.vlmx");
        EXPECT_TRUE(SaveProject(job, p).ok);
        return readFile(p);
    }
    static Job startJob() {
        Job job;
        job.settings = JobSettings::programStart("/home/u/Vellumix");
        return job;
    }
};

// Every setting away from its default, photos whose paths hold the characters that trip
// INI files up, and filters of every value layout, including colons, semicolons and blanks.
Job fullJob(const QStringList& photos) {
    Job job;
    for (const QString& p : photos)
        job.photos.append(PhotoItem::fromPath(p));
    job.filters = {
        {"Rotate", true, "90"},
        {"Brightness", false, "-25"},
        {"Text", true, u"Tokyo: 12:30; \"quoted\";Arial;12;0;255;1;0;0;0;0;1"_qs},
        {"Watermark", true, "C:\\logos\\mark.png;50;0;0;1"},
        {"Watermark", true, "/srv/logos: a;b/mark [1].png;50;1;2;3"},
        {"Grayscale", true, ""},
        {"Text", false, "  leading and trailing  "},
        {"Text", true, "'single quoted'"},
    };
    // And every filter of the catalogue with the value its editor writes by default.
    for (const FilterInfo& info : filterCatalogue())
        job.filters.append({info.displayName, true, defaultFilterValue(info.kind, 640, 480)});
    JobSettings& s = job.settings;
    s.chkOutputSourceFolder = true;
    s.txtOutputFolder = u"/home/u/Ausgabe [März]: a;b"_qs;
    s.cboPhotoFormat = 8;
    s.sldJPGQuality = 55;
    s.lblJPGValue = "55";
    s.rbJPG8bpp = true;
    s.rbJPG24bpp = false;
    s.sldJPEG2000CompressRate = 300;
    s.lblJPEG2000Rate = "300";
    s.cboTIFFCompression = 2;
    s.sldTIFFQuality = 33;
    s.lblTIFFQualityRate = "33";
    s.cboTIFFColorDepth = 3;
    s.chkTIFFSingle = true;
    s.rbGIFNoInterlace = false;
    s.rbGIFInterlace = true;
    s.chkGIFSingle = true;
    s.cboGIFFrameInterval = 24;
    s.sldPDFQuality = 12;
    s.lblPDFQualityValue = "12";
    s.chkPDFSingle = true;
    s.rbPNG24 = false;
    s.rbPNG32 = true;
    s.cboEXRCompression = 6;
    s.sldWebPQuality = 45;
    s.chkWebPLossless = true;
    s.sldAvifQuality = 35;
    s.sldAvifSpeed = 9;
    s.sldHeicQuality = 1;
    s.sldHeicSpeed = 1;
    s.sldJxlQuality = 100;
    s.chkJxlLossless = true;
    s.sldJxlEffort = 3;
    s.chkOpenFolder = false;
    s.chkOverwrite = false;
    s.chkAttributes = true;
    s.chkNotify = false; // the loading job starts with it on
    s.cboRename = 1;
    s.txtCustomName = "Trip-[Counter]-[Date]";
    s.chkCases = true;
    s.cboCases = 1;
    s.cboResize = 1;
    s.rbPixel = false;
    s.rbPercent = true;
    s.txtCustomWidth = "50";
    s.txtCustomHeight = "75";
    s.chkAspectRatio = true;
    s.txtDPI = "300";
    s.rb2Digit = false;
    s.rbSpecify = true;
    s.txtSpecify = "6";
    s.txtCounterStart = "999999";
    s.rbPhotoDate = true;
    s.rbCurrentDate = false;
    s.cboFormat = 3;
    s.rbPhotoTime = true;
    s.rbCurrentTime = false;
    return job;
}

TEST_F(ProjectFileTest, FullJobRoundTripsExactly) {
    const QStringList photos = {
        makePhoto(u"with space/Strand Tag 1.jpg"_qs),
        makePhoto(u"ümlaut/日本 [copy].png"_qs),
        makePhoto(u"odd:name;semi/a[1]:b;c.tif"_qs),
    };
    Job saved = fullJob(photos);
    saved.ProjectModified = true;
    const QString file = path(u"Projekt: [1]; ä.vlmx"_qs);
    ASSERT_TRUE(SaveProject(saved, file).ok);
    EXPECT_FALSE(saved.ProjectModified);

    Job loaded = startJob();
    const ProjectLoadResult r = openProject(loaded, file);
    ASSERT_TRUE(r.complete()) << r.describe(file).toStdString();
    EXPECT_EQ(loaded.ProjectPath, file);
    EXPECT_FALSE(loaded.ProjectModified);
    EXPECT_EQ(loaded.photos, saved.photos);
    EXPECT_EQ(loaded.filters, saved.filters);
    // The remembered resize values live only while the program runs.
    JobSettings expected = saved.settings;
    expected.strPixelWidth = loaded.settings.strPixelWidth;
    expected.strPixelHeight = loaded.settings.strPixelHeight;
    expected.strPercentWidth = loaded.settings.strPercentWidth;
    expected.strPercentHeight = loaded.settings.strPercentHeight;
    expected.strDPIValue = loaded.settings.strDPIValue;
    EXPECT_EQ(loaded.settings, expected);

    // Saving the loaded job gives the same file.
    ASSERT_TRUE(SaveProject(loaded, path("again.vlmx")).ok);
    EXPECT_EQ(readFile(path("again.vlmx")), readFile(file));
}

TEST_F(ProjectFileTest, FileLayout) {
    Job job;
    job.settings = JobSettings::newProject("/home/u/Vellumix");
    job.photos = {PhotoItem::fromPath("/p/a b.jpg")};
    job.filters = {{"Rotate", true, "90"}};
    ASSERT_TRUE(SaveProject(job, path("p.vlmx")).ok);
    const QByteArray expected = "[AddPhoto]\r\nlvPhoto0= /p/a b.jpg\r\nlvPhoto1=\r\n"
                                "[frmCounter]\r\nrb1Digit=False\r\nrb2Digit=True\r\n"
                                "rb3Digit=False\r\nrbSpecify=False\r\ntxtSpecify=4\r\n"
                                "txtCounterStart=1\r\n"
                                "[frmDate]\r\nrbPhotoDate=False\r\nrbCurrentDate=True\r\n"
                                "cboFormat=1\r\nrbTakenDate=False\r\n"
                                "[frmTime]\r\nrbPhotoTime=False\r\nrbCurrentTime=True\r\n"
                                "rbTakenTime=False\r\n"
                                "[Filters]\r\nlstFilter0=Rotate:True:90\r\nlstFilter1=\r\n"
                                "[Rename]\r\ncboRename=0\r\ntxtCustomName=[OriginalName]\r\n"
                                "chkCases=0\r\ncboCases=0\r\n"
                                "[Resize]\r\ncboResize=0\r\nrbPixel=True\r\nrbPercent=False\r\n"
                                "txtCustomWidth=640\r\ntxtCustomHeight=480\r\n"
                                "chkAspectRatio=0\r\ntxtDPI=72\r\n"
                                "[Output]\r\nchkOutputSourceFolder=0\r\n"
                                "txtOutputFolder=/home/u/Vellumix\r\nchkOpenFolder=1\r\n"
                                "chkOverwrite=1\r\nchkAttributes=0\r\nchkNotify=0\r\n"
                                "chkKeepFolders=0\r\n"
                                "cboMetadata=\r\n"
                                "[Format]\r\ncboPhotoFormat=4\r\ncboTIFFCompression=0\r\n"
                                "sldTIFFQuality=75\r\ncboTIFFColorDepth=2\r\nchkTIFFSingle=0\r\n"
                                "lblTIFFQualityRate=75\r\nrbGIFNoInterlace=True\r\n"
                                "rbGIFInterlace=False\r\nchkGIFSingle=0\r\nsldJPGQuality=75\r\n"
                                "lblJPGValue=75\r\nrbJPG8bpp=False\r\nrbJPG24bpp=True\r\n"
                                "sldJPEG2000CompressRate=16\r\nlblJPEG2000Rate=16\r\n"
                                "cboEXRCompression=0\r\ncboGIFFrameInterval=4\r\nrbPNG24=True\r\n"
                                "rbPNG32=False\r\nsldPDFQuality=75\r\nlblPDFQualityValue=75\r\n"
                                "chkPDFSingle=0\r\nsldWebPQuality=80\r\nchkWebPLossless=0\r\n"
                                "sldAvifQuality=60\r\nsldAvifSpeed=5\r\nsldHeicQuality=50\r\n"
                                "sldHeicSpeed=5\r\nsldJxlQuality=90\r\nchkJxlLossless=0\r\n"
                                "sldJxlEffort=7\r\n";
    EXPECT_EQ(readFile(path("p.vlmx")), expected);
}

TEST_F(ProjectFileTest, EmptyJobSavesEndKeysOnlyAndLoadsEmpty) {
    Job job;
    job.photos = {PhotoItem::fromPath("/old.jpg")};
    // Saving over an existing project leaves nothing of the old content behind.
    ASSERT_TRUE(SaveProject(job, path("p.vlmx")).ok);
    job.photos.clear();
    ASSERT_TRUE(SaveProject(job, path("p.vlmx")).ok);
    const QByteArray text = readFile(path("p.vlmx"));
    EXPECT_TRUE(text.startsWith("[AddPhoto]\r\nlvPhoto0=\r\n[frmCounter]"));
    EXPECT_TRUE(text.contains("[Filters]\r\nlstFilter0=\r\n[Rename]"));
    EXPECT_FALSE(text.contains("old.jpg"));

    Job loaded = startJob();
    loaded.photos = {PhotoItem::fromPath("/x.jpg")};
    ASSERT_TRUE(openProject(loaded, path("p.vlmx")).complete());
    EXPECT_TRUE(loaded.photos.isEmpty());
    EXPECT_TRUE(loaded.filters.isEmpty());
}

TEST_F(ProjectFileTest, FailedSaveWritesNothingAndKeepsModified) {
    Job job;
    job.ProjectModified = true;
    const ProjectSaveResult r = SaveProject(job, path("missing/folder/p.vlmx"));
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.isEmpty());
    EXPECT_TRUE(job.ProjectModified);
}

TEST_F(ProjectFileTest, MissingPhotosAreSkippedAndNumberingGoesOn) {
    const QString a = makePhoto("a.jpg"), b = makePhoto("b.jpg"), c = makePhoto("c.jpg");
    Job job;
    job.photos = {PhotoItem::fromPath(a), PhotoItem::fromPath(b), PhotoItem::fromPath(c)};
    ASSERT_TRUE(SaveProject(job, path("p.vlmx")).ok);
    QFile::remove(b);
    Job loaded = startJob();
    const ProjectLoadResult r = openProject(loaded, path("p.vlmx"));
    EXPECT_TRUE(r.complete());
    EXPECT_EQ(r.photosSkipped, 1);
    ASSERT_EQ(loaded.photos.size(), 2);
    EXPECT_EQ(loaded.photos[0], PhotoItem::fromPath(a));
    EXPECT_EQ(loaded.photos[1], PhotoItem::fromPath(c));
}

TEST_F(ProjectFileTest, FilterFlagsAndColons) {
    QByteArray text = newProjectText();
    text.replace("lstFilter0=\r\n", "lstFilter0=Rotate:false:90\r\n"
                                    "lstFilter1=Rotate:FALSE:90\r\n"
                                    "lstFilter2=Rotate:False:90\r\n"
                                    "lstFilter3=Rotate::90\r\n"
                                    "lstFilter4=Rotate:no:90\r\n"
                                    "lstFilter5=Watermark:True:C:\\logos\\mark.png;50\r\n"
                                    "lstFilter6=Text:True:a:b:c;d\r\n"
                                    "lstFilter7=\r\n");
    Job loaded = startJob();
    ASSERT_TRUE(openProject(loaded, writeText(text)).complete());
    const QList<bool> enabled = {false, false, false, true, true, true, true};
    ASSERT_EQ(loaded.filters.size(), enabled.size());
    for (qsizetype i = 0; i < enabled.size(); ++i)
        EXPECT_EQ(loaded.filters[i].enabled, enabled[i]) << i;
    EXPECT_EQ(loaded.filters[5].value, "C:\\logos\\mark.png;50");
    EXPECT_EQ(loaded.filters[6].value, "a:b:c;d");
}

// What the loading of a hand-edited file applies, and where it stops.
struct StopCase {
    const char* name;
    std::function<void(QByteArray&)> edit;
    ProjectLoadResult::Stop stop;
    const char* section;
    const char* key;
};

TEST_F(ProjectFileTest, BadInputStopsWithTheFirstKeyThatCannotBeApplied) {
    using Stop = ProjectLoadResult::Stop;
    auto replace = [](const char* from, const QByteArray& to) {
        return [from, to](QByteArray& t) { t.replace(from, to); };
    };
    const StopCase cases[] = {
        {"empty file", [](QByteArray& t) { t.clear(); }, Stop::BadValue, "frmCounter", "rb1Digit"},
        {"binary garbage",
         [](QByteArray& t) {
             t.clear();
             for (int i = 0; i < 4096; ++i)
                 t.append(char((i * 7919) % 256));
         },
         Stop::BadValue, "frmCounter", "rb1Digit"},
        {"Format without cboPhotoFormat", replace("cboPhotoFormat=4\r\n", ""), Stop::BadValue,
         "Format", "cboPhotoFormat"},
        {"non-numeric position", replace("cboResize=0", "cboResize=abc"), Stop::BadValue, "Resize",
         "cboResize"},
        {"position past the list", replace("cboPhotoFormat=4", "cboPhotoFormat=18"), Stop::BadValue,
         "Format", "cboPhotoFormat"},
        {"nothing selected", replace("cboCases=0", "cboCases=-1"), Stop::BadValue, "Rename",
         "cboCases"},
        {"tick other than 0 or 1", replace("chkNotify=0", "chkNotify=2"), Stop::BadValue, "Output",
         "chkNotify"},
        {"switch that is no switch", replace("rbPixel=True", "rbPixel=yes"), Stop::BadValue,
         "Resize", "rbPixel"},
        {"slider not a number", replace("sldJPGQuality=75", "sldJPGQuality=7.5"), Stop::BadValue,
         "Format", "sldJPGQuality"},
        {"filter entry with one colon",
         replace("lstFilter0=",
                 "lstFilter0=Rotate:True:90\r\nlstFilter1=Rotate90:x\r\nlstFilter2="),
         Stop::BadFilterEntry, "Filters", "lstFilter1"},
    };
    const QByteArray base = newProjectText();
    for (const StopCase& c : cases) {
        QByteArray text = base;
        c.edit(text);
        Job job = startJob();
        const ProjectLoadResult r = openProject(job, writeText(text));
        EXPECT_EQ(r.stop, c.stop) << c.name;
        EXPECT_EQ(r.section, c.section) << c.name;
        EXPECT_EQ(r.key, c.key) << c.name;
        EXPECT_TRUE(r.describe("p.vlmx").contains(c.key)) << c.name;
    }
}

// A project saved before the web formats existed: their options take their defaults, whatever
// the job held before.
TEST_F(ProjectFileTest, ProjectWithoutTheWebFormatKeysGetsTheirDefaults) {
    QByteArray text = newProjectText();
    for (const char* key : {"sldWebPQuality=80", "chkWebPLossless=0", "sldAvifQuality=60",
                            "sldAvifSpeed=5", "sldHeicQuality=50", "sldHeicSpeed=5",
                            "sldJxlQuality=90", "chkJxlLossless=0", "sldJxlEffort=7"}) {
        ASSERT_TRUE(text.contains(QByteArray(key) + "\r\n")) << key;
        text.replace(QByteArray(key) + "\r\n", "");
    }
    Job job = startJob();
    JobSettings& s = job.settings;
    s.sldWebPQuality = s.sldAvifQuality = s.sldHeicQuality = s.sldJxlQuality = 3;
    s.sldAvifSpeed = s.sldHeicSpeed = s.sldJxlEffort = 9;
    s.chkWebPLossless = s.chkJxlLossless = true;
    const ProjectLoadResult r = openProject(job, writeText(text));
    ASSERT_TRUE(r.complete()) << r.describe("p.vlmx").toStdString();
    const JobSettings defaults;
    for (int JobSettings::*member :
         {&JobSettings::sldWebPQuality, &JobSettings::sldAvifQuality, &JobSettings::sldAvifSpeed,
          &JobSettings::sldHeicQuality, &JobSettings::sldHeicSpeed, &JobSettings::sldJxlQuality,
          &JobSettings::sldJxlEffort})
        EXPECT_EQ(s.*member, defaults.*member);
    EXPECT_FALSE(s.chkWebPLossless);
    EXPECT_FALSE(s.chkJxlLossless);
}

TEST_F(ProjectFileTest, StopMessageIsOneLine) {
    QByteArray text = newProjectText();
    text.replace("cboResize=0", "cboResize=a\x1b[2J\tb");
    Job job = startJob();
    const ProjectLoadResult r = openProject(job, writeText(text));
    EXPECT_EQ(r.value, "a\x1b[2J\tb");
    EXPECT_EQ(r.describe("p.vlmx"),
              "p.vlmx: [Resize] cboResize: the value \"a\\x1b[2J\\x09b\" cannot be applied");
}

TEST_F(ProjectFileTest, StoppedLoadKeepsWhatWasApplied) {
    QByteArray text = newProjectText();
    text.replace("lvPhoto0=", "lvPhoto0= " + makePhoto("a.jpg").toUtf8() + "\r\nlvPhoto1=");
    text.replace("lstFilter0=", "lstFilter0=Rotate:True:90\r\nlstFilter1=");
    text.replace("rbPhotoTime=False", "rbPhotoTime=True");
    text.replace("rbCurrentTime=True", "rbCurrentTime=False");
    text.replace("chkAttributes=0", "chkAttributes=1");
    text.replace("cboPhotoFormat=4\r\n", "");
    Job job = startJob();
    job.settings.cboPhotoFormat = 6;
    const ProjectLoadResult r = openProject(job, writeText(text));
    EXPECT_EQ(r.key, "cboPhotoFormat");
    EXPECT_EQ(job.photos.size(), 1);
    EXPECT_EQ(job.filters.size(), 1);
    EXPECT_TRUE(job.settings.rbPhotoTime);
    EXPECT_TRUE(job.settings.chkAttributes);
    EXPECT_FALSE(job.settings.chkNotify);      // applied from the file
    EXPECT_EQ(job.settings.cboPhotoFormat, 6); // the format settings keep their values
    EXPECT_TRUE(job.ProjectModified);          // as the change handling left it
}

TEST_F(ProjectFileTest, OddButLoadableFiles) {
    const QByteArray base = newProjectText();
    const QString a = makePhoto("a.jpg"), b = makePhoto("b.jpg");
    struct Case {
        const char* name;
        QByteArray text;
    };
    QByteArray gap = base;
    gap.replace("lvPhoto0=",
                "lvPhoto0= " + a.toUtf8() + "\r\nlvPhoto2= " + b.toUtf8() + "\r\nlvPhoto3=");
    QByteArray repeated = base;
    repeated.replace("[Filters]", "[Resize]\r\ntxtDPI=150\r\n[Filters]");
    repeated.replace("txtDPI=72", "txtDPI=72\r\ntxtDPI=99");
    QByteArray longLine = base;
    longLine.replace("[Rename]", "; " + QByteArray(1 << 20, 'x') + "\r\n[Rename]");
    QByteArray lfOnly = base;
    lfOnly.replace("\r\n", "\n");
    const Case cases[] = {
        {"gap in the numbering", gap},
        {"repeated sections and keys", repeated},
        {"1 MB line", longLine},
        {"byte-order mark", "\xEF\xBB\xBF" + base},
        {"LF line ends", lfOnly},
        {"lower-case names", base.toLower().replace("false", "False").replace("true", "True")},
    };
    for (const Case& c : cases) {
        Job job = startJob();
        const ProjectLoadResult r = openProject(job, writeText(c.text));
        EXPECT_TRUE(r.complete()) << c.name << ": " << r.describe("p").toStdString();
        EXPECT_EQ(job.settings.chkNotify, false) << c.name;
    }
    Job job = startJob();
    openProject(job, writeText(gap));
    EXPECT_EQ(job.photos.size(), 1);
    openProject(job, writeText(repeated));
    EXPECT_EQ(job.settings.txtDPI, "150"); // the first [Resize] comes first
}

// Photo entries as people and older saves write them: the path each loads as (blanks at either
// end are part of a path only inside quotation marks), the entry it is saved as, and that the
// saved file loads and saves again to the same bytes. The row reads its file by that path, not
// by one stripped of blanks. Relative paths are taken from the current folder, here the test's.
TEST_F(ProjectFileTest, PhotoEntriesLoadAsTheirPathsAndRoundTripByteForByte) {
    const QString cwd = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(tmp.path()));
    const QByteArray base = newProjectText();
    const QByteArray dir = tmp.path().toUtf8();
    struct Case {
        const char* what;
        QByteArray written; // the entry's value in the file
        QByteArray path;    // the row's path after loading
        QByteArray saved;   // the entry's value as the program saves it
    };
    const Case cases[] = {
        {"as saved", " " + dir + "/a.jpg", dir + "/a.jpg", " " + dir + "/a.jpg"},
        {"no blank", dir + "/a.jpg", dir + "/a.jpg", " " + dir + "/a.jpg"},
        {"blanks around", "   " + dir + "/a.jpg\t ", dir + "/a.jpg", " " + dir + "/a.jpg"},
        {"quoted without need", "\"" + dir + "/a.jpg\"", dir + "/a.jpg", " " + dir + "/a.jpg"},
        {"single quotes", "'" + dir + "/a.jpg'", dir + "/a.jpg", " " + dir + "/a.jpg"},
        {"quotes inside", " " + dir + "/say \"hi\".jpg", dir + "/say \"hi\".jpg",
         " " + dir + "/say \"hi\".jpg"},
        {"trailing blank", "\"" + dir + "/t.jpg \"", dir + "/t.jpg ", "\"" + dir + "/t.jpg \""},
        {"leading blanks, relative", "\"  lead.jpg\"", "  lead.jpg", "\"  lead.jpg\""},
        {"leading tab, relative", "\"\ttab.jpg\"", "\ttab.jpg", "\"\ttab.jpg\""},
        {"quoted name, relative", "\"'q.jpg'\"", "'q.jpg'", "\"'q.jpg'\""},
        {"quoted name, unprotected", "'q.jpg'", "q.jpg", " q.jpg"},
    };
    for (const char* name :
         {"a.jpg", "say \"hi\".jpg", "t.jpg ", "  lead.jpg", "\ttab.jpg", "'q.jpg'", "q.jpg"})
        makePhoto(QString::fromUtf8(name));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray text = base;
        text.replace("lvPhoto0=", "lvPhoto0=" + c.written + "\r\nlvPhoto1=");
        Job job = startJob();
        ASSERT_TRUE(openProject(job, writeText(text)).complete());
        ASSERT_EQ(job.photos.size(), 1);
        EXPECT_EQ(job.photos[0].Path, QString::fromUtf8(c.path));
        EXPECT_EQ(job.photos[0].sourcePath(), QString::fromUtf8(c.path));

        ASSERT_TRUE(SaveProject(job, path("saved.vlmx")).ok);
        const QByteArray saved = readFile(path("saved.vlmx"));
        EXPECT_TRUE(saved.contains("\r\nlvPhoto0=" + c.saved + "\r\nlvPhoto1=\r\n"))
            << saved.left(200).toStdString();
        Job again = startJob();
        ASSERT_TRUE(openProject(again, path("saved.vlmx")).complete());
        EXPECT_EQ(again.photos, job.photos);
        ASSERT_TRUE(SaveProject(again, path("again.vlmx")).ok);
        EXPECT_EQ(readFile(path("again.vlmx")), saved);
    }
    QDir::setCurrent(cwd);
}

TEST_F(ProjectFileTest, LongSettingsAreCutTo254CharactersButPathsAreReadWhole) {
    QByteArray text = newProjectText();
    text.replace("txtCustomName=[OriginalName]", "txtCustomName=" + QByteArray(300, 'n'));
    const QString longPhoto = makePhoto(QString(120, u'd') + "/" + QString(140, u'p') + ".jpg");
    const QByteArray longFilter = "Watermark:True:/" + QByteArray(300, 'w') + ".png;50;0;0;1";
    text.replace("lvPhoto0=", "lvPhoto0= " + longPhoto.toUtf8() + "\r\nlvPhoto1=");
    text.replace("lstFilter0=", "lstFilter0=" + longFilter + "\r\nlstFilter1=");
    Job job = startJob();
    const ProjectLoadResult r = openProject(job, writeText(text));
    EXPECT_TRUE(r.complete());
    EXPECT_EQ(job.settings.txtCustomName, QString(254, u'n'));
    ASSERT_EQ(job.photos.size(), 1);
    EXPECT_EQ(job.photos[0].Path, longPhoto);
    EXPECT_EQ(r.photosSkipped, 0);
    ASSERT_EQ(job.filters.size(), 1);
    EXPECT_EQ(job.filters[0].value, QString::fromLatin1(longFilter.mid(15)));
}

// A photo 400 characters deep, and one that is gone, through save and load: the first comes
// back whole, the second is listed as left out.
TEST_F(ProjectFileTest, FourHundredCharacterPathRoundTripsAndMissingOnesAreListed) {
    const QString longPhoto = makePhoto(test::relativePathOfLength(tmp.path(), 400));
    ASSERT_EQ(longPhoto.size(), 400);
    const QString gone = path("gone/" + QString(300, u'g') + ".jpg");
    Job saved;
    saved.photos = {PhotoItem::fromPath(longPhoto), PhotoItem::fromPath(gone)};
    saved.filters = {{"Watermark", true, longPhoto + ";50;0;0;1"}};
    ASSERT_TRUE(SaveProject(saved, path("p.vlmx")).ok);

    Job loaded = startJob();
    const ProjectLoadResult r = openProject(loaded, path("p.vlmx"));
    ASSERT_TRUE(r.complete()) << r.describe(path("p.vlmx")).toStdString();
    ASSERT_EQ(loaded.photos.size(), 1);
    EXPECT_EQ(loaded.photos[0], PhotoItem::fromPath(longPhoto));
    EXPECT_EQ(loaded.filters, saved.filters);
    EXPECT_EQ(r.photosSkipped, 1);
    EXPECT_EQ(r.photosLeftOut, QStringList{gone});
}

TEST_F(ProjectFileTest, MissingProjectFile) {
    QStringList messages;
    ProjectLoadHooks hooks;
    hooks.onMissingFile = [&](const QString&, const QString& text) { messages << text; };
    Job job = startJob();
    const JobSettings before = job.settings;
    const ProjectLoadResult r = openProject(job, path("gone.vlmx"), hooks);
    EXPECT_EQ(r.stop, ProjectLoadResult::Stop::MissingFile);
    EXPECT_EQ(r.key, "rb1Digit");
    EXPECT_TRUE(r.describe(path("gone.vlmx")).contains("File not found"));
    EXPECT_EQ(messages.size(), 3); // lvPhoto0, lstFilter0, rb1Digit
    EXPECT_TRUE(messages.first().endsWith("'GetKeyVal'"));
    EXPECT_EQ(job.settings, before);
    EXPECT_FALSE(QFileInfo::exists(path("gone.vlmx")));
}

// Later keys override what an earlier key's handling did; absent texts load empty.
TEST_F(ProjectFileTest, LoadOrderSideEffects) {
    const QByteArray base = newProjectText();
    {
        // A preset runs first and sets the pixel size; the file's boxes then win.
        QByteArray t = base;
        t.replace("cboResize=0", "cboResize=6");
        t.replace("txtCustomWidth=640", "txtCustomWidth=777");
        Job job = startJob();
        ASSERT_TRUE(openProject(job, writeText(t)).complete());
        EXPECT_EQ(job.settings.txtCustomWidth, "777");
        EXPECT_EQ(job.settings.txtCustomHeight, "480");
        EXPECT_EQ(job.settings.strPixelWidth, "100");
        EXPECT_EQ(job.settings.strPixelHeight, "75");
    }
    {
        // Original Name resets the template and the case option, then the file is read on.
        QByteArray t = base;
        t.replace("txtCustomName=[OriginalName]\r\n", "");
        t.replace("chkCases=0", "chkCases=x");
        Job job = startJob();
        job.settings.cboRename = 1;
        job.settings.chkCases = true;
        job.settings.cboCases = 1;
        job.settings.txtCustomName = "Mine";
        const ProjectLoadResult r = openProject(job, writeText(t));
        EXPECT_EQ(r.key, "chkCases");
        EXPECT_EQ(job.settings.cboRename, 0);
        EXPECT_FALSE(job.settings.chkCases);
        EXPECT_EQ(job.settings.cboCases, 0);
        EXPECT_EQ(job.settings.txtCustomName, ""); // absent: an empty template
    }
    {
        // Percents copies the remembered percent size; a box above the mode's limit clamps;
        // switches take numbers; sliders clamp and their label follows until the label key.
        QByteArray t = base;
        t.replace("rbPixel=True", "rbPixel=0");
        t.replace("rbPercent=False", "rbPercent=-7");
        t.replace("txtCustomWidth=640\r\n", "");
        t.replace("txtCustomHeight=480", "txtCustomHeight=250");
        t.replace("sldJPGQuality=75", "sldJPGQuality=500");
        t.replace("lblJPGValue=75\r\n", "");
        t.replace("txtSpecify=4", "txtSpecify=15");
        Job job = startJob();
        ASSERT_TRUE(openProject(job, writeText(t)).complete());
        EXPECT_TRUE(job.settings.rbPercent);
        EXPECT_FALSE(job.settings.rbPixel);
        EXPECT_EQ(job.settings.txtCustomWidth, ""); // absent
        EXPECT_EQ(job.settings.txtCustomHeight, "100");
        EXPECT_EQ(job.settings.sldJPGQuality, 100);
        EXPECT_EQ(job.settings.lblJPGValue, "");
        EXPECT_EQ(job.settings.txtSpecify, "10");
    }
}

TEST_F(ProjectFileTest, ProgressAndEntryHooks) {
    QByteArray text = newProjectText();
    text.replace("lvPhoto0=", "lvPhoto0= " + makePhoto("a.jpg").toUtf8() + "\r\nlvPhoto1=");
    text.replace("lstFilter0=", "lstFilter0=Rotate:True:90\r\nlstFilter1=x:y:\r\nlstFilter2=");
    QList<int> steps;
    int entries = 0;
    ProjectLoadHooks hooks;
    hooks.progress = [&](int p) { steps << p; };
    hooks.afterEntry = [&] { ++entries; };
    Job job = startJob();
    ASSERT_TRUE(openProject(job, writeText(text), hooks).complete());
    EXPECT_EQ(steps, (QList<int>{0, 10, 20, 30, 40, 50, 60, 70, 80, 90}));
    EXPECT_EQ(entries, 3);

    text.replace("cboRename=0", "cboRename=2");
    steps.clear();
    job = startJob();
    EXPECT_FALSE(openProject(job, writeText(text), hooks).complete());
    EXPECT_EQ(steps, (QList<int>{0, 10, 20, 30, 40, 50, 60}));
}

TEST_F(ProjectFileTest, NewProjectResetsEverything) {
    Job job = fullJob({"/a.jpg"});
    job.settings.strPixelWidth = "1";
    job.settings.strPercentHeight = "2";
    job.settings.strDPIValue = "3";
    job.ProjectPath = "/x.vlmx";
    job.ProjectModified = true;
    NewProject(job, "/home/u/Vellumix");
    EXPECT_TRUE(job.photos.isEmpty());
    EXPECT_TRUE(job.filters.isEmpty());
    EXPECT_EQ(job.settings, JobSettings::newProject("/home/u/Vellumix"));
    EXPECT_EQ(job.ProjectPath, "Untitled.vlmx");
    EXPECT_FALSE(job.ProjectModified);
}

} // namespace
