#include "core/common/PhotoFormats.h"

#include <QLatin1StringView>

namespace vx {

namespace {

// Tag, description, extensions, in "Common Photo Formats", open dialog pattern. A format the
// decoders may not read (".emf", ".ia") is still accepted: whether a file decodes is found out
// when it is shown or processed. Phantom CINE films are neither offered nor accepted. The phone
// and web formats (HEIC, AVIF, WebP, JPEG XL) are accepted like any other photo.
constexpr PhotoFormat formats[] = {
    {"BMP", "Microsoft Windows Bitmap", ".bmp", true, true},
    {"GIF", "Graphics Interchange Format", ".gif", true, true},
    {"JP2", "JPEG-2000 Format", ".jp2", true, true},
    {"J2C", "JPEG-2000 Codestream", ".jpc .j2c .j2k", true, false},
    {"JPG", "Joint Photographic Expert Group", ".jpg .jpeg .jpe", true, false},
    {"PSD", "Adobe Photoshop Bitmap File", ".psd .pdd", true, false},
    {"PDF", "Portable Document Format", ".pdf", true, false},
    {"PNG", "Portable Network Graphics Format", ".png", true, false},
    {"HEIC", "High Efficiency Image File Format", ".heic .heif", true, false},
    {"AVIF", "AV1 Image File Format", ".avif", true, false},
    {"WEBP", "WebP Image Format", ".webp", true, false},
    {"JXL", "JPEG XL Image Format", ".jxl", true, false},
    {"PICT", "Apple Macintosh PICT Format", ".pct .pict .pic", true, false},
    {"TGA", "Truevision Targa Image", ".tga .icb .vda .vst", true, false},
    {"TIF", "Tagged Image Format", ".tif .tiff", true, false},
    {"ICO", "Windows Icon", ".ico .icon", true, false},
    {"WBMP", "Wireless Bitmap", ".wbmp .wap .wbm", true, false},
    {"EXR", "OpenEXR Format", ".exr", true, false},
    {"PNM", "Portable AnyMap", ".pnm .pbm .pgm .ppm", true, false},
    {"XPM", "X Windows System Pixmap Format", ".xpm", true, false},
    {"3FR", "Hasselblad Digital Camera Raw Image", ".3fr", false, false},
    {"ARW", "Sony Digital Camera Raw Image", ".arw", false, false},
    {"BAY", "Casio Digital Camera Raw Image", ".bay", false, false},
    {"BMQ", "NuCore Raw Image", ".bmq", false, false},
    {"CAP", "Phase One Digital Camera Raw Image", ".cap", false, false},
    {"CR2", "Canon Digital Camera RAW Image", ".cr2", false, false},
    {"CRW", "Canon Digital Camera RAW Image", ".crw", false, false},
    {"CS1", "Capture Shop Raw Image", ".cs1", false, false},
    {"DC2", "Kodak Digital Camera Raw Image", ".dc2", false, false},
    {"DCR", "Kodak Digital Camera Raw Image", ".dcr", false, false},
    {"DCS", "Kodak Digital Camera Raw Image", ".dcs", false, false},
    {"DNG", "Generic Digital Camera Raw Image", ".dng", false, false},
    {"DRF", "Kodak Digital Camera Raw Image", ".drf", false, false},
    {"DSC", "Kodak Digital Camera Raw Image", ".dsc", false, false},
    {"ERF", "Epson Digital Camera Raw Image", ".erf", false, false},
    {"FFF", "Imacon Digital Camera Raw Image", ".fff", false, false},
    {"HDR", "Leaf Raw Image", ".hdr", false, false},
    {"IA", "Sinar Raw Image", ".ia", false, false},
    {"IIQ", "Phase One Digital Camera Raw Image", ".iiq", false, false},
    {"K25", "Kodak Digital Camera Raw Image", ".k25", false, false},
    {"KC2", "Kodak Digital Camera Raw Image", ".kc2", false, false},
    {"KDC", "Kodak Digital Camera Raw Image", ".kdc", false, false},
    {"MDC", "Minolta Digital Camera Raw Image", ".mdc", false, false},
    {"MEF", "Mamiya Digital Camera Raw Image", ".mef", false, false},
    {"MOS", "Mamiya Digital Camera Raw Image", ".mos", false, false},
    {"MRW", "Minolta Dimage Digital Camera Raw Image", ".mrw", false, false},
    {"NEF", "Nikon Digital Camera Raw Image", ".nef", false, false},
    {"NRW", "Nikon Digital Camera Raw Image", ".nrw", false, false},
    {"ORF", "Olympus Digital Camera Raw Image", ".orf", false, false},
    {"PEF", "Pentax Digital Camera Raw Image", ".pef", false, false},
    {"PTX", "Pentax Digital Camera Raw Image", ".ptx", false, false},
    {"PXN", "Logitech Digital Camera Raw Image", ".pxn", false, false},
    {"QTK", "Apple Quicktake Digital Camera Raw Image", ".qtk", false, false},
    {"RAF", "Fuji Digital Camera Raw Image", ".raf", false, false},
    {"RAW", "Panasonic Digital Camera Image", ".raw", false, false},
    {"RDC", "Digital Foto Maker Raw Image", ".rdc", false, false},
    {"RW2", "Panasonic Digital Camera Raw Image", ".rw2", false, false},
    {"RWZ", "Rawzor Digital Camera Raw Image", ".rwz", false, false},
    {"SR2", "Sony Digital Camera Raw Image", ".sr2", false, false},
    {"SRF", "Sony Digital Camera Raw Image", ".srf", false, false},
    {"STI", "Sinar Capture Shop Raw Image", ".sti", false, false},
    {"CUR", "Microsoft Windows Cursor", ".cur", false, false},
    {"CUT", "Dr. Halo/Dr.Genius Clipboard Format", ".cut", false, false},
    {"DDS", "Microsoft DirectDraw Surface Format", ".dds", false, false},
    {"DIB", "Standard Windows Bitmap Format", ".dib", false, false},
    {"EMF", "Enhanced Windows Metaformat", ".emf", false, false},
    {"EXIF", "Exchangeable Image Format", ".exif", false, false},
    {"FAX", "Group 3 Raw Fax Format", ".fax", false, false},
    {"HDR", "High Dynamic Range Format ", ".hdr", false, false},
    {"IFF", "Interchange Format", ".iff", false, false},
    {"JBIG", "Joint Bi-level Image Experts Group", ".jbig .bie .jbg .jb2 .jbig2", false, false},
    {"JIF", "JPEG File Interchange Format", ".jif .jfif", false, false},
    {"JNG", "JPEG Network Graphics", ".jng", false, false},
    {"KOA", "KOALA Format", ".koa", false, false},
    {"LBM", "Interchange File Format-Interleaved Bitmap", ".lbm", false, false},
    {"MNG", "Multiple-image Network Graphics", ".mng", false, false},
    {"PBM", "Portable Bitmap File", ".pbm", false, false},
    {"PCD", "Kodak Photo-CD file", ".pcd", false, false},
    {"PCX", "PC Paintbrush Format", ".pcx", false, false},
    {"PFM", "Portable Float Map", ".pfm", false, false},
    {"PGM", "Portable Graymap File", ".pgm", false, false},
    {"RAS", "Sun Raster Format", ".ras", false, false},
    {"RLE", "Standard Windows Bitmap format", ".rle", false, false},
    {"SGI", "Silicon Graphics Image Format", ".sgi", false, false},
    {"WMF", "Standard Windows Metaformat", ".wmf", false, false},
    {"XBM", "X-Bitmap Format", ".xbm", false, false},
};

} // namespace

QStringList PhotoFormat::extensionList() const {
    return QString::fromLatin1(extensions).split(u' ', Qt::SkipEmptyParts);
}

QString PhotoFormat::label() const {
    return QLatin1StringView(tag) + QStringLiteral(" - ") + QLatin1StringView(description) +
           QStringLiteral(" (") + patterns().join(QStringLiteral(", ")) + u')';
}

QStringList PhotoFormat::patterns() const {
    QStringList out;
    for (const QString& ext : extensionList())
        out.append(u'*' + ext);
    return out;
}

std::span<const PhotoFormat> photoFormats() {
    return formats;
}

const QStringList& supportedPhotoExtensions() {
    static const QStringList extensions = [] {
        QStringList all;
        for (const PhotoFormat& format : formats) {
            for (const QString& ext : format.extensionList()) {
                if (!all.contains(ext))
                    all.append(ext);
            }
        }
        return all;
    }();
    return extensions;
}

bool isSupportedPhoto(const QString& path) {
    for (const QString& ext : supportedPhotoExtensions()) {
        if (path.endsWith(ext, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

} // namespace vx
