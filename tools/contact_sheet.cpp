// Applies every filter of the catalogue at a few settings to a generated photo and writes one
// PNG per filter (the untouched photo first, then one tile per setting, each labelled), so the
// effects can be looked at side by side.
//
//   contact_sheet OUTPUT_FOLDER

#include "core/filters/FilterCatalogue.h"
#include "core/filters/FilterChain.h"
#include "platform/imaging/Drawing.h"
#include "platform/imaging/Effects.h"
#include "platform/imaging/Writers.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <cstdio>
#include <map>

using namespace vx;
namespace img = vx::imaging;

namespace {

constexpr int kTileWidth = 360, kTileHeight = 240, kGap = 10, kLabel = 28;

// Picks three sample setting strings per value layout (one for layouts without settings), in the
// semicolon-separated form ApplyFilter takes; the watermark settings embed the overlay path so the
// filter loads the file written by main.
QStringList settingsFor(const FilterInfo& info, const QString& overlayPath) {
    switch (info.layout) {
    case ValueLayout::Passes:
        return {"1", "3", "10"};
    case ValueLayout::Level:
        // A Level filter whose first field allows negatives gets one setting below zero so both
        // directions appear.
        if (info.fields.first().minimum < 0)
            return {"-60", "30", "80"};
        return {"20", "50", "100"};
    case ValueLayout::Angle:
        return {"30", "90", "-45"};
    case ValueLayout::Mode:
        return {"1", "2", "3"};
    case ValueLayout::NoSettings:
        return {"0"};
    case ValueLayout::ColorBalance:
        return {"80;0;0", "0;80;0", "-80;-80;80"};
    case ValueLayout::HueSaturation:
        return {"30;0;0", "0;80;0", "0;0;50"};
    case ValueLayout::Wave:
        return {"10;30", "30;60", "100;100"};
    case ValueLayout::Flip:
        return {"1;0", "0;1", "1;1"};
    case ValueLayout::Border:
        return {"5;255", "20;16777215", "50;65280"};
    case ValueLayout::Crop:
        return {"40;30;200;120", "0;0;100;240", "300;200;200;200"};
    case ValueLayout::TextStamp:
        return {"Vellumix;DejaVu Sans;12;False;False;0;0;LeftTop;0;4",
                "Vellumix;DejaVu Sans;20;True;False;255;1;CenterCenter;0;8",
                "Vellumix;DejaVu Serif;28;True;True;16777215;1;RightBottom;0;12"};
    case ValueLayout::DateStamp:
        return {"3;1;DejaVu Sans;12;False;False;0;0;LeftTop;0;4",
                "2;0;DejaVu Sans;16;True;False;16776960;1;CenterBottom;0;6",
                "3;2;DejaVu Sans;20;False;True;16777215;1;RightTop;0;8"};
    case ValueLayout::WatermarkImage:
        return {overlayPath + ";20;LeftTop", overlayPath + ";40;CenterCenter",
                overlayPath + ";60;RightBottom"};
    }
    // Reached only when the layout matches none of the cases above, giving a single tile like
    // NoSettings.
    return {"0"};
}

// Fits w x h into the tile, keeping proportions.
std::pair<int, int> fitted(int w, int h) {
    // The smaller scale factor wins, so the image fills one tile dimension: 400x200 gives s =
    // min(0.9, 1.2) = 0.9 and a 360x180 draw; max(1, …) keeps at least one pixel.
    const double s = std::min(double(kTileWidth) / w, double(kTileHeight) / h);
    return {std::max(1, int(w * s)), std::max(1, int(h * s))};
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: contact_sheet OUTPUT_FOLDER\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    // Created up front because the overlay and every sheet are written into this folder.
    QDir().mkpath(folder);
    const img::Image photo = img::makeSamplePhoto(kTileWidth, kTileHeight);

    // An overlay with alpha for Watermark Image.
    const QString overlayPath = QDir(folder).filePath("overlay.png");
    img::EncodeOptions png;
    png.pngDepth = img::PixelDepth::Argb32;
    // A failed overlay write is only reported; the watermark tiles are still rendered with the
    // same path.
    if (!img::writeImage(img::makeSamplePhoto(400, 200, 4),
                         QFile::encodeName(overlayPath).toStdString(), img::OutputFormat::Png, png))
        std::fprintf(stderr, "overlay not written\n");

    for (const FilterInfo& info : filterCatalogue()) {
        const QStringList settings = settingsFor(info, overlayPath);
        // One extra tile for the unfiltered original, so three settings make four tiles.
        const int tiles = int(settings.size()) + 1;
        // Four tiles give a width of 4 × 370 + 10 = 1490 and a height of 240 + 28 + 20 = 288,
        // leaving a gap around every tile and room for a label row above.
        img::Image sheet = img::makeSamplePhoto(tiles * (kTileWidth + kGap) + kGap,
                                                kTileHeight + kLabel + 2 * kGap);
        img::adjustContrast(sheet, -100); // a flat grey background
        for (int t = 0; t < tiles; ++t) {
            img::Image tile = photo;
            QString label = QStringLiteral("original");
            if (t > 0) {
                ApplyFilter(tile, FilterItem{info.displayName, true, settings.at(t - 1)});
                // Keeps at most the first four fields, so short settings like "10;30" show whole
                // while long stamp settings are cut to a readable label.
                label = settings.at(t - 1).section(u';', 0, 3);
                // Drops field 0, the overlay path, so the label reads e.g. "20;LeftTop".
                if (info.layout == ValueLayout::WatermarkImage)
                    label = settings.at(t - 1).section(u';', 1);
            }
            const auto [w, h] = fitted(tile.width(), tile.height());
            // Tile t starts at 10 + t × 370, so tile 2 sits at x = 750.
            const int x = kGap + t * (kTileWidth + kGap);
            img::drawImage(sheet, tile, x, kGap + kLabel, w, h);
            img::drawText(sheet, (info.displayName + ": " + label).toStdString(), x, kGap, 11, 0,
                          img::argbColor(255, 255, 255, 255), "DejaVu Sans", true);
        }
        // The kind index plus one, zero-padded to two digits, orders the files; slashes become
        // dashes so a name cannot form a subfolder, and every space, including the one after the
        // number, becomes an underscore.
        QString name = QStringLiteral("%1 %2.png")
                           .arg(int(info.kind) + 1, 2, 10, QLatin1Char('0'))
                           .arg(info.displayName)
                           .replace(u'/', u'-')
                           .replace(u' ', u'_');
        const QString path = QDir(folder).filePath(name);
        const img::Status status =
            img::writeImage(sheet, QFile::encodeName(path).toStdString(), img::OutputFormat::Png);
        // Write failures are printed but do not change the exit code, which is 0 unless the usage
        // check fails.
        std::printf("%s %s\n", status ? "wrote" : "FAILED", qPrintable(path));
        if (!status)
            std::fprintf(stderr, "%s\n", status.error().c_str());
    }
    return 0;
}
