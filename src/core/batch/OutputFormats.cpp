/*
 * Holds the single table of output formats, indexed by list position, and the lookups that the
 * panel, the naming and the batch use. Each row ties a position to its list text, extension,
 * option group, single-document check box and writer. A compile-time check keeps each row's
 * position and writer number equal to its index, so a stored position always means the same
 * format. Lookups outside 0 to outputFormatCount-1 return null or an empty value.
 */
#include "core/batch/OutputFormats.h"

#include "core/batch/JobSettings.h"

namespace vx {

namespace {

using G = OutputOptionGroup;
using W = imaging::OutputFormat;
using S = JobSettings;

// Only GIF, PDF and TIF carry a single-document box. Only TIF sets the flag for storing no
// metadata before the metadata list existed.
constexpr OutputFormat formats[outputFormatCount] = {
    {0, "BMP - Microsoft Windows Bitmap", ".bmp", G::None, nullptr, W::Bmp},
    {1, "GIF - Graphics Interchange Format", ".gif", G::Gif, &S::chkGIFSingle, W::Gif},
    {2, "JP2 - JPEG-2000 Format", ".jp2", G::Jpeg2000, nullptr, W::Jp2},
    {3, "J2C - JPEG-2000 Codestream", ".jpc", G::Jpeg2000, nullptr, W::J2c},
    {4, "JPG - Joint Photographic Expert Group", ".jpg", G::Jpeg, nullptr, W::Jpeg},
    {5, "PDF - Portable Document Format", ".pdf", G::Pdf, &S::chkPDFSingle, W::Pdf},
    {6, "PNG - Portable Network Graphics Format", ".png", G::Png, nullptr, W::Png},
    {7, "TGA - Truevision Targa Image", ".tga", G::None, nullptr, W::Tga},
    {8, "TIF - Tagged Image Format", ".tif", G::Tiff, &S::chkTIFFSingle, W::Tiff, true},
    {9, "ICO - Windows Icon", ".ico", G::None, nullptr, W::Ico},
    {10, "WBMP - Wireless Bitmap", ".wbmp", G::None, nullptr, W::Wbmp},
    {11, "EXR - OpenEXR Format", ".exr", G::Exr, nullptr, W::Exr},
    {12, "PNM - Portable AnyMap", ".pnm", G::None, nullptr, W::Pnm},
    {13, "XPM - X Windows System Pixmap Format", ".xpm", G::None, nullptr, W::Xpm},
    {14, "WEBP - WebP Image", ".webp", G::WebP, nullptr, W::WebP},
    {15, "AVIF - AV1 Image File Format", ".avif", G::Avif, nullptr, W::Avif},
    {16, "JXL - JPEG XL Image", ".jxl", G::Jxl, nullptr, W::Jxl},
    {17, "HEIC - High Efficiency Image File", ".heic", G::Heic, nullptr, W::Heic},
};

// Evaluated at compile time. It fails at the first row whose position or writer number differs
// from its index.
constexpr bool rowsInOrder() {
    for (int i = 0; i < outputFormatCount; ++i) {
        if (formats[i].position != i || int(formats[i].writer) != i)
            return false;
    }
    return true;
}
// A format added to the writers without its row here leaves a zeroed row, which fails this too.
static_assert(rowsInOrder(), "row i is position i and writer i");

} // namespace

const OutputFormat* outputFormat(int position) {
    if (position < 0 || position >= outputFormatCount)
        return nullptr;
    return &formats[position];
}

QString outputFormatEntry(int position) {
    const OutputFormat* f = outputFormat(position);
    return f ? QString::fromLatin1(f->entry) : QString();
}

QString getOutputExtension(int cboPhotoFormat) {
    const OutputFormat* f = outputFormat(cboPhotoFormat);
    return f ? QString::fromLatin1(f->extension) : QString();
}

bool canBeSingleDocument(int position) {
    const OutputFormat* f = outputFormat(position);
    // True for any row that has a single-document box. Whether the box is checked is decided by
    // JobSettings::singleDocument, not here.
    return f && f->singleDocumentBox;
}

QStringList gifFrameIntervalEntries() {
    QStringList entries;
    for (int i = 0; i < gifFrameIntervalCount; ++i)
        entries << QString::number(gifFrameIntervalMs(i));
    return entries;
}

} // namespace vx
