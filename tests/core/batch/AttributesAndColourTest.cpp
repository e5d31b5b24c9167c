// What the batch does with a source's colours and, when "attributes" is checked, with its file
// date and permission bits: real photos with embedded profiles, the real run, files read back.

#include "BatchFixtures.h"

#include "platform/imaging/Loader.h"
#include "platform/imaging/internal/VipsStart.h"
#include "support/IccProfiles.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <vips/vips8>

namespace vx::test {
namespace {

using vips::VImage;

// A 64 x 48 Adobe RGB photo, lossless so that every pixel can be compared.
void writeAdobePhoto(const QString& path) {
    const VImage xy = VImage::xyz(64, 48);
    VImage rgb = (xy[0] * 4).bandjoin(xy[1] * 5).bandjoin((xy[0] + xy[1]) * 2);
    rgb = rgb.cast(VIPS_FORMAT_UCHAR)
              .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
    const std::vector<char> profile = adobeRgbProfile();
    vips_image_set_blob_copy(rgb.get_image(), VIPS_META_ICC_NAME, profile.data(), profile.size());
    rgb.write_to_file(QFile::encodeName(path).constData());
}

VImage readFile(const QString& path) {
    return VImage::new_from_file(QFile::encodeName(path).constData());
}

VImage referenceSrgb(const QString& path) {
    return readFile(path).icc_transform("srgb", VImage::option()
                                                    ->set("intent", VIPS_INTENT_RELATIVE)
                                                    ->set("black_point_compensation", true)
                                                    ->set("embedded", true));
}

double maxDifference(const VImage& a, const VImage& b) {
    return (a.extract_band(0, VImage::option()->set("n", 3)).cast(VIPS_FORMAT_INT) -
            b.extract_band(0, VImage::option()->set("n", 3)).cast(VIPS_FORMAT_INT))
        .abs()
        .max();
}

bool hasProfile(const QString& path) {
    const VImage image = readFile(path);
    return vips_image_get_typeof(image.get_image(), VIPS_META_ICC_NAME) != 0;
}

class AttributesAndColourTest : public BatchFolderTest {
protected:
    static void SetUpTestSuite() { vx::imaging::detail::ensureVipsModules(); }
};

TEST_F(AttributesAndColourTest, OutputsTakeTheSourceDateAndPermissionsOnlyWhenAsked) {
    const QDateTime sourceTime(QDate(2009, 7, 14), QTime(10, 20, 30), Qt::UTC);
    const QFileDevice::Permissions sourcePermissions =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
        QFileDevice::WriteUser | QFileDevice::ReadGroup;
    writePhoto(in("a.jpg"), 40, 30);
    writePhoto(in("b.png"), 40, 30);
    writeTiffPages(in("c.tif"), 3, 40, 30);
    for (const char* name : {"a.jpg", "b.png", "c.tif"}) {
        QFile f(in(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(sourceTime, QFileDevice::FileModificationTime));
        f.close();
        ASSERT_TRUE(f.setPermissions(sourcePermissions));
    }

    struct Case {
        bool chkAttributes;
        bool filtered; // a filter makes the run write each photo itself, not read ahead
    };
    for (const Case c : {Case{true, false}, Case{true, true}, Case{false, false}}) {
        SCOPED_TRACE(QStringLiteral("attributes %1, filtered %2")
                         .arg(c.chkAttributes)
                         .arg(c.filtered)
                         .toStdString());
        for (const QString& name : filesIn(out()))
            QFile::remove(out(name));
        Job job = jobOf({in("a.jpg"), in("b.png"), in("c.tif")}, out());
        job.settings.chkAttributes = c.chkAttributes;
        job.settings.cboPhotoFormat = 8; // TIF: the pages of c.tif go into one document
        job.settings.chkTIFFSingle = true;
        if (c.filtered)
            job.filters.append(FilterItem{QStringLiteral("Add Border"), true, "2;255"});
        Recorder rec;
        runJob(job, rec);
        const QStringList written = filesIn(out());
        ASSERT_EQ(written.size(), 3) << written.join(' ').toStdString();
        for (const QString& name : written) {
            SCOPED_TRACE(name.toStdString());
            const QFileInfo output(out(name));
            if (c.chkAttributes) {
                EXPECT_EQ(output.lastModified().toUTC(), sourceTime);
                EXPECT_EQ(output.permissions(), sourcePermissions);
            } else {
                EXPECT_GT(output.lastModified(), QDateTime::currentDateTime().addSecs(-600));
            }
        }
    }
}

// An Adobe RGB photo: written in sRGB (within a level of lcms2's transform) unless its
// metadata is kept and the format stores the profile; a filter's colour is exact sRGB.
TEST_F(AttributesAndColourTest, TaggedPhotoComesOutInSrgbAndFiltersDrawSrgbColours) {
    writeAdobePhoto(in("adobe.png"));
    const VImage expected = referenceSrgb(in("adobe.png"));
    const VImage plain = readFile(in("adobe.png"));

    struct Case {
        const char* name;
        int format;
        bool chkAttributes;
        bool border;
        bool keepsPixels; // pixels and profile stay the source's
    };
    for (const Case& c :
         {Case{"cleared-png", 6, false, false, false}, Case{"kept-png", 6, true, false, true},
          Case{"kept-bmp", 0, true, false, false},
          Case{"cleared-png-border", 6, false, true, false},
          Case{"kept-png-border", 6, true, true, false}}) {
        SCOPED_TRACE(c.name);
        // A folder per case: libvips caches pictures by file name.
        const QString folder = out(QString::fromLatin1(c.name) + "/");
        ASSERT_TRUE(QDir().mkpath(folder));
        Job job = jobOf({in("adobe.png")}, folder);
        job.settings.cboPhotoFormat = c.format;
        job.settings.chkAttributes = c.chkAttributes;
        if (c.border) // 3 pixels of pure red (255 = red 255, green 0, blue 0)
            job.filters.append(FilterItem{QStringLiteral("Add Border"), true, "3;255"});
        Recorder rec;
        runJob(job, rec);
        const QStringList written = filesIn(folder);
        ASSERT_EQ(written.size(), 1);
        const QString output = folder + written.first();
        VImage back = readFile(output);
        EXPECT_EQ(hasProfile(output), c.keepsPixels);
        if (c.border) {
            const std::vector<double> corner = back.getpoint(0, 0);
            EXPECT_EQ(corner, (std::vector<double>{255, 0, 0}));
            back = back.crop(3, 3, 64, 48);
        }
        EXPECT_LE(maxDifference(back, c.keepsPixels ? plain : expected), 1.0);
    }
}

} // namespace
} // namespace vx::test
