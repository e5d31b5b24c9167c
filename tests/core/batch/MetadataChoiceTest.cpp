// What the outputs carry of a photo's metadata by the metadata list's choice: a Display P3
// photo with camera, date taken, copyright, GPS, XMP, IPTC and a thumbnail, run through the
// batch and read back with exiftool, an independent reader.

#include "BatchFixtures.h"

#include "core/batch/OutputFormats.h"
#include "core/batch/OutputMetadata.h"
#include "platform/imaging/internal/VipsStart.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <cmath>
#include <gtest/gtest.h>
#include <vips/vips8>

namespace vx::test {
namespace {

using vips::VImage;

// exiftool's reading of a file: "Group:Tag" -> value (-G1: the directory each tag was found in;
// -n: numbers as stored).
QJsonObject readTags(const QString& file) {
    QProcess tool;
    tool.start(QStringLiteral("exiftool"), {"-j", "-G1", "-a", "-n", file});
    if (!tool.waitForFinished(60000))
        return {};
    const QJsonArray all = QJsonDocument::fromJson(tool.readAllStandardOutput()).array();
    return all.isEmpty() ? QJsonObject() : all.first().toObject();
}

bool setTags(const QString& file, const QStringList& assignments) {
    QStringList args = {"-q", "-overwrite_original"};
    args << assignments << file;
    return QProcess::execute(QStringLiteral("exiftool"), args) == 0;
}

QStringList keysContaining(const QJsonObject& tags, const QString& part) {
    QStringList keys;
    for (auto it = tags.begin(); it != tags.end(); ++it) {
        if (it.key().contains(part, Qt::CaseInsensitive))
            keys << it.key();
    }
    return keys;
}

// The photo: a colour chart in Display P3 (libvips' built-in profile), 120 x 80, with the
// metadata people care about written by exiftool.
void writeTaggedPhoto(const QString& path, const QString& thumbnail) {
    const VImage xy = VImage::xyz(120, 80);
    const VImage srgb =
        (xy[0] * 2)
            .bandjoin(xy[1] * 3)
            .bandjoin_const({40})
            .cast(VIPS_FORMAT_UCHAR)
            .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
    const VImage p3 = srgb.icc_transform(
        "p3", VImage::option()->set("input_profile", "srgb")->set("intent", VIPS_INTENT_RELATIVE));
    p3.jpegsave(QFile::encodeName(path).constData(), VImage::option()->set("Q", 95));
    VImage::black(16, 12, VImage::option()->set("bands", 3))
        .jpegsave(QFile::encodeName(thumbnail).constData());
    ASSERT_TRUE(setTags(path, {"-Make=Testmaker", "-Model=Test Camera 1",
                               "-DateTimeOriginal=2021:06:05 14:30:00", "-Copyright=(c) Test Owner",
                               "-Artist=Test Owner", "-GPSLatitude=48.8584", "-GPSLatitudeRef=N",
                               "-GPSLongitude=2.2945", "-GPSLongitudeRef=E", "-GPSAltitude=35",
                               "-XMP-dc:Creator=Test Owner", "-XMP-dc:Title=Tower",
                               "-XMP-exif:GPSLatitude=48.8584 N", "-XMP-exif:GPSLongitude=2.2945 E",
                               "-IPTC:By-line=Test Owner", "-ThumbnailImage<=" + thumbnail}));
}

// What a format's outputs hold when metadata is kept.
struct FormatCase {
    int position; // in the format list
    bool exif;    // camera, copyright, software; the EXIF directory (date taken, size); GPS
    bool xmp;
    bool iptc;
    bool profile;
    // The profile is read from what this decoder makes of the output (exiftool finds no
    // profile inside a JPEG XL code stream); null: from the output itself.
    const char* profileDecoder = nullptr;
};

// The file exiftool reads the profile from: the output, or its decoding into a PNG.
QString profileSource(const FormatCase& f, const QString& output) {
    if (!f.profileDecoder)
        return output;
    const QString png = output + ".png";
    QProcess decoder; // its progress lines are read and dropped
    decoder.start(QString::fromLatin1(f.profileDecoder), {output, png});
    decoder.waitForFinished(60000);
    return png;
}

// Whether two profiles have the same red and green primaries (a JPEG XL code stream holds a
// simple profile as its primaries and curve, and its decoder writes a profile of its own).
bool samePrimaries(const QJsonObject& a, const QJsonObject& b) {
    for (const char* tag : {"ICC_Profile:RedMatrixColumn", "ICC_Profile:GreenMatrixColumn"}) {
        const QStringList x = a[tag].toString().split(' ');
        const QStringList y = b[tag].toString().split(' ');
        if (x.size() != 3 || y.size() != 3)
            return false;
        for (int i = 0; i < 3; ++i) {
            if (std::abs(x[i].toDouble() - y[i].toDouble()) > 1e-3)
                return false;
        }
    }
    return true;
}

class MetadataChoiceTest : public BatchFolderTest {
protected:
    static void SetUpTestSuite() { vx::imaging::detail::ensureVipsModules(); }

    // Runs one photo through the batch into its own folder; the output's path.
    QString run(const QString& source, int format, int cboMetadata, bool chkAttributes,
                const QString& folderName) {
        const QString folder = out(folderName + "/");
        EXPECT_TRUE(QDir().mkpath(folder));
        Job job = jobOf({source}, folder);
        job.settings.cboPhotoFormat = format;
        job.settings.cboMetadata = cboMetadata;
        job.settings.chkAttributes = chkAttributes;
        Recorder rec;
        runJob(job, rec);
        const QStringList written = filesIn(folder);
        EXPECT_EQ(written.size(), 1) << folderName.toStdString();
        return written.isEmpty() ? QString() : folder + written.first();
    }
};

const FormatCase kFormats[] = {
    {4, true, true, true, true},           // JPG
    {6, true, true, false, true},          // PNG
    {8, true, true, true, true},           // TIF
    {14, true, true, false, true},         // WEBP
    {15, true, true, false, true},         // AVIF
    {16, true, true, false, true, "djxl"}, // JXL
    {17, true, true, false, true},         // HEIC
};

// Every choice for every format that carries metadata.
TEST_F(MetadataChoiceTest, EveryChoiceForEveryFormat) {
    writeTaggedPhoto(in("photo.jpg"), path("thumb.jpg"));
    const QJsonObject sourceTags = readTags(in("photo.jpg"));
    for (const FormatCase& f : kFormats) {
        for (int choice = 0; choice < metadataListSize; ++choice) {
            const QString name =
                outputFormatEntry(f.position).section(' ', 0, 0) + "-" + QString::number(choice);
            SCOPED_TRACE(name.toStdString());
            const QString output = run(in("photo.jpg"), f.position, choice, false, name);
            const QJsonObject tags = readTags(output);
            ASSERT_FALSE(tags.isEmpty());
            const bool keep = choice != 0;
            const bool location = choice == 1;

            // Camera, copyright and date taken.
            EXPECT_EQ(tags.contains("IFD0:Make"), keep && f.exif);
            EXPECT_EQ(tags.contains("IFD0:Copyright"), keep && f.exif);
            EXPECT_EQ(tags.contains("ExifIFD:DateTimeOriginal"), keep && f.exif);
            if (keep && f.exif) {
                EXPECT_EQ(tags["IFD0:Make"].toString(), "Testmaker");
            }
            EXPECT_EQ(tags.contains("XMP-dc:Creator"), keep && f.xmp);
            // (exiftool names the IPTC group by where it found the record: IPTC, IPTC2 ...)
            EXPECT_EQ(!keysContaining(tags, ":By-line").isEmpty(), keep && f.iptc);

            // Removed, a web format carries no EXIF block at all (not even one of its encoder's
            // own making).
            if (!keep && f.position >= 14) {
                EXPECT_EQ(keysContaining(tags, "IFD0:"), QStringList());
            }

            // The location, from EXIF and from XMP alike.
            EXPECT_EQ(!keysContaining(tags, "GPS").isEmpty(), location && (f.exif || f.xmp))
                << keysContaining(tags, "GPS").join(' ').toStdString();
            if (location && f.exif) {
                EXPECT_NEAR(tags["GPS:GPSLatitude"].toDouble(), 48.8584, 1e-3);
            }

            // Made true: no thumbnail of the source, upright, the output's size, our name.
            EXPECT_TRUE(keysContaining(tags, "Thumbnail").isEmpty())
                << keysContaining(tags, "Thumbnail").join(' ').toStdString();
            if (keep && f.exif) {
                EXPECT_EQ(tags["IFD0:Orientation"].toInt(), 1);
                EXPECT_EQ(tags["ExifIFD:ExifImageWidth"].toInt(), 120);
                EXPECT_EQ(tags["ExifIFD:ExifImageHeight"].toInt(), 80);
            }
            if (keep && f.exif) {
                EXPECT_EQ(tags["IFD0:Software"].toString(), imaging::kSoftwareName);
            }

            // The profile goes with kept metadata; removed, the pixels are sRGB and untagged
            // (a JPEG XL decoder then gives sRGB in a profile of its own).
            const QJsonObject profile = readTags(profileSource(f, output));
            const QString description = profile["ICC_Profile:ProfileDescription"].toString();
            if (f.profileDecoder) {
                EXPECT_EQ(samePrimaries(profile, sourceTags), keep && f.profile)
                    << description.toStdString();
            } else {
                EXPECT_EQ(!description.isEmpty(), keep && f.profile);
                if (keep && f.profile) {
                    EXPECT_EQ(description, "sP3C");
                }
            }
        }
    }
}

// A turned photo comes out upright and says so, in EXIF and XMP; a resize gives the new size.
TEST_F(MetadataChoiceTest, TurnedAndResizedPhotoIsDescribedAsWritten) {
    writeTaggedPhoto(in("turned.jpg"), path("thumb.jpg"));
    ASSERT_TRUE(setTags(in("turned.jpg"),
                        {"-Orientation#=6", "-XMP-tiff:Orientation#=6",
                         "-XMP-exif:ExifImageWidth=120", "-XMP-exif:ExifImageHeight=80"}));
    const QString folder = out("turned/");
    ASSERT_TRUE(QDir().mkpath(folder));
    Job job = jobOf({in("turned.jpg")}, folder);
    job.settings.cboMetadata = 1;
    job.settings.cboResize = 1;
    job.settings.rbPixel = true;
    job.settings.txtCustomWidth = "40";
    job.settings.txtCustomHeight = "60";
    Recorder rec;
    runJob(job, rec);
    const QStringList written = filesIn(folder);
    ASSERT_EQ(written.size(), 1);
    const QJsonObject tags = readTags(folder + written.first());
    EXPECT_EQ(tags["IFD0:Orientation"].toInt(), 1);
    EXPECT_EQ(tags["XMP-tiff:Orientation"].toInt(), 1);
    EXPECT_EQ(tags["File:ImageWidth"].toInt(), 40);
    EXPECT_EQ(tags["File:ImageHeight"].toInt(), 60);
    EXPECT_EQ(tags["ExifIFD:ExifImageWidth"].toInt(), 40);
    EXPECT_EQ(tags["ExifIFD:ExifImageHeight"].toInt(), 60);
    EXPECT_EQ(tags["XMP-exif:ExifImageWidth"].toInt(), 40);
    EXPECT_EQ(tags["XMP-exif:ExifImageHeight"].toInt(), 60);
}

// A damaged EXIF block never fails the photo: what can be read is kept, a block with nothing
// readable is left out (with a warning in the log).
TEST_F(MetadataChoiceTest, DamagedExifIsKeptWhereReadable) {
    writeTaggedPhoto(in("good.jpg"), path("thumb.jpg"));
    const QByteArray good = readBytes(in("good.jpg"));
    const qsizetype app1 = good.indexOf(QByteArray("Exif\0\0", 6));
    ASSERT_GT(app1, 4);
    const int length = (uchar(good[app1 - 2]) << 8) | uchar(good[app1 - 1]);
    ASSERT_GT(length, 200);

    struct Case {
        const char* name;
        std::function<void(QByteArray&)> damage;
        bool makeKept;
    };
    const Case cases[] = {
        // The first directory's entries point past the block: nothing is readable.
        {"garbage",
         [&](QByteArray& b) { b.replace(app1 + 6, length - 8, QByteArray(length - 8, '\x13')); },
         false},
        // The tail of the block is zeroed: the first directory (camera, copyright) survives.
        {"tail",
         [&](QByteArray& b) {
             const qsizetype from = app1 + length / 2;
             b.replace(from, app1 + length - 2 - from, QByteArray(app1 + length - 2 - from, '\0'));
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray bytes = good;
        c.damage(bytes);
        ASSERT_EQ(bytes.size(), good.size());
        const QString source = in(QString::fromLatin1(c.name) + ".jpg");
        writeBytes(source, bytes);
        for (const FormatCase& f : kFormats) {
            const QString name = QString::fromLatin1(c.name) + "-" + QString::number(f.position);
            SCOPED_TRACE(name.toStdString());
            const QString output = run(source, f.position, 1, false, name);
            ASSERT_FALSE(output.isEmpty());
            const QJsonObject tags = readTags(output);
            EXPECT_EQ(tags["IFD0:Make"].toString() == "Testmaker", c.makeKept && f.exif);
            // The XMP of the photo is untouched by the damage.
            EXPECT_EQ(tags["XMP-dc:Creator"].toString() == "Test Owner", f.xmp);
        }
    }
}

// Projects from before the list: the attributes box keeps everything for JPEG and PNG, and
// TIFF outputs stay as they were written then (sRGB, no metadata).
TEST_F(MetadataChoiceTest, ProjectsWithoutAChoiceFollowTheAttributesBox) {
    writeTaggedPhoto(in("photo.jpg"), path("thumb.jpg"));
    struct Case {
        int format;
        bool chkAttributes;
        bool kept;
    };
    for (const Case c : {Case{4, true, true}, Case{6, true, true}, Case{8, true, false},
                         Case{4, false, false}, Case{6, false, false}}) {
        const QString name = QStringLiteral("legacy-%1-%2").arg(c.format).arg(c.chkAttributes);
        SCOPED_TRACE(name.toStdString());
        const QString output =
            run(in("photo.jpg"), c.format, metadataNotChosen, c.chkAttributes, name);
        const QJsonObject tags = readTags(output);
        EXPECT_EQ(tags.contains("XMP-dc:Creator"), c.kept);
        EXPECT_EQ(!keysContaining(tags, "GPS").isEmpty(), c.kept);
        EXPECT_EQ(tags.contains("ICC_Profile:ProfileDescription"), c.kept);
    }
}

} // namespace
} // namespace vx::test
