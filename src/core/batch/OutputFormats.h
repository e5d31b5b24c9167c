#pragma once

#include "platform/imaging/Writers.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace vx {

struct JobSettings;

// The option group of the Output step that a format shows below the format list.
enum class OutputOptionGroup {
    None,
    Gif,
    Jpeg2000,
    Jpeg,
    Pdf,
    Png,
    Tiff,
    Exr,
    WebP,
    Avif,
    Jxl,
    Heic
};

// The output formats, by their position in the format list (the format number used by the
// panel, the naming, the writer and the project file). One row per format: what the windows,
// the naming and the batch know of a format is here; the writer row behind `writer` adds the
// pixel conversion and what a written file holds (supports()).
struct OutputFormat {
    int position;
    const char* entry;     // the list entry, e.g. "JPG - Joint Photographic Expert Group"
    const char* extension; // with its dot, e.g. ".jpg" (J2C writes ".jpc")
    OutputOptionGroup group;
    // The check box that makes all pages of a multi-page source one document; nullptr when the
    // format cannot hold several pages.
    bool JobSettings::*singleDocumentBox;
    imaging::OutputFormat writer; // the imaging layer's encoder
    // Outputs of a project from before the metadata list carried no metadata in this format,
    // even with chkAttributes checked; such a project still removes it all (metadataChoice).
    bool storedNoMetadataBeforeTheList = false;

    // What a written file holds: several pages, a profile, EXIF, XMP, alpha, resolution.
    bool supports(imaging::Capability capability) const {
        return imaging::supports(writer, capability);
    }
    // The largest width and height the format holds, and whether a larger picture is shrunk.
    imaging::SizeLimit sizeLimit() const { return imaging::sizeLimit(writer); }
    // The resolution every picture is written at, whatever it carries; nullopt: its own.
    std::optional<double> fixedResolution() const { return imaging::fixedResolution(writer); }
    // Whether a single document keeps every page in memory until it is written.
    bool documentHoldsPages() const { return imaging::documentHoldsPages(writer); }
};

// New formats are appended: a project stores the position.
inline constexpr int outputFormatCount = imaging::kOutputFormatCount;

// The table entry for a position; nullptr outside the list.
const OutputFormat* outputFormat(int position);

// The list entry text of a position ("" outside the list).
QString outputFormatEntry(int position);

// The extension of a position with its dot; empty outside the list.
QString getOutputExtension(int cboPhotoFormat);

// Whether the format at a position can be written as one multi-page document.
bool canBeSingleDocument(int position);

// The entries of the format groups' own lists, in list order.
inline constexpr const char* tiffCompressionList[] = {
    "LZW - Best Quality / Large Size",   "RLE - Best Quality / Large Size",
    "JPEG - Best Quality / Medium Size", "Fax3 - Fax Quality / Small Size",
    "Fax4 - Fax Quality / Small Size",   "None - Best Quality / Large Size"};
inline constexpr const char* tiffColorDepthList[] = {"Mono 1 bpp", "Palette 8 bpp", "RGB 24 bpp",
                                                     "RGBA 32 bpp"};
inline constexpr const char* exrCompressionList[] = {
    "Piz Compression",         "Float Compression",     "No Compression", "Zip Compression",
    "Pxr24 Float Compression", "B44 Float Compression", "LC Compression"};
// The GIF frame interval list: every multiple of 20 ms from 20 to 500.
inline constexpr int gifFrameIntervalCount = 25;
inline constexpr int gifFrameIntervalStepMs = 20;
// The interval at a list position in milliseconds; 0 outside the list.
constexpr int gifFrameIntervalMs(int position) {
    return position >= 0 && position < gifFrameIntervalCount
               ? (position + 1) * gifFrameIntervalStepMs
               : 0;
}
QStringList gifFrameIntervalEntries();

// The position of "JPEG - Best Quality / Medium Size", the only TIFF compression with a quality.
inline constexpr int tiffJpegCompression = 2;

} // namespace vx
