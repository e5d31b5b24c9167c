#include "platform/imaging/InputFormats.h"

namespace vx::imaging {

namespace {

constexpr InputExtension content(const char* extension) {
    return {extension, ExtensionDecoder::Content};
}
constexpr InputExtension raw(const char* extension) {
    return {extension, ExtensionDecoder::Raw};
}
// The coder is always named, so that ImageMagick never picks one by content (some of its coders
// run external programs or read other files).
constexpr InputExtension magick(const char* extension, const char* coder) {
    return {extension, ExtensionDecoder::Magick, coder};
}
constexpr InputExtension refused(const char* extension, const char* why) {
    return {extension, ExtensionDecoder::Refused, why};
}
constexpr InputExtension notOffered(InputExtension extension) {
    extension.offered = false;
    return extension;
}

constexpr const char* kNoGdi = "Enhanced Windows Metafiles are drawn by the Windows graphics "
                               "system (GDI), which this program does not have";
constexpr const char* kNoSinarRaw =
    "Sinar raw files (.ia) are not read by LibRaw, the camera raw decoder here";
constexpr const char* kNotPhotoCd = "not a Photo CD image pac (no \"PCD_IPI\" header)";
constexpr const char* kNotKoala = "not a Koala picture: those are 10001 or 10003 bytes long "
                                  "(packed Koala files are not read)";

// Phantom CINE films are neither offered nor read. ".hdr" is a Leaf raw unless its content is
// Radiance HDR. JBIG2 files (".jb2", ".jbig2") are known by their content.
constexpr InputFormat formats[] = {
    {"BMP", "Microsoft Windows Bitmap", {magick(".bmp", "BMP")}, true, true},
    {"GIF", "Graphics Interchange Format", {content(".gif")}, true, true},
    {"JP2", "JPEG-2000 Format", {content(".jp2")}, true, true},
    {"J2C", "JPEG-2000 Codestream", {content(".jpc"), content(".j2c"), content(".j2k")}, true},
    {"JPG",
     "Joint Photographic Expert Group",
     {content(".jpg"), content(".jpeg"), content(".jpe")},
     true},
    {"PSD", "Adobe Photoshop Bitmap File", {magick(".psd", "PSD"), magick(".pdd", "PSD")}, true},
    {"PDF", "Portable Document Format", {content(".pdf")}, true},
    {"PNG", "Portable Network Graphics Format", {content(".png")}, true},
    {"HEIC", "High Efficiency Image File Format", {content(".heic"), content(".heif")}, true},
    {"AVIF", "AV1 Image File Format", {content(".avif")}, true},
    {"WEBP", "WebP Image Format", {content(".webp")}, true},
    {"JXL", "JPEG XL Image Format", {content(".jxl")}, true},
    {"PICT",
     "Apple Macintosh PICT Format",
     {magick(".pct", "PICT"), magick(".pict", "PICT"), magick(".pic", "PICT")},
     true},
    {"TGA",
     "Truevision Targa Image",
     {magick(".tga", "TGA"), magick(".icb", "ICB"), magick(".vda", "VDA"), magick(".vst", "VST")},
     true},
    {"TIF", "Tagged Image Format", {content(".tif"), content(".tiff")}, true},
    {"ICO", "Windows Icon", {magick(".ico", "ICO"), magick(".icon", "ICO")}, true},
    {"WBMP",
     "Wireless Bitmap",
     {magick(".wbmp", "WBMP"), magick(".wap", "WBMP"), magick(".wbm", "WBMP")},
     true},
    {"EXR", "OpenEXR Format", {content(".exr")}, true},
    {"PNM",
     "Portable AnyMap",
     {content(".pnm"), content(".pbm"), content(".pgm"), content(".ppm")},
     true},
    {"XPM", "X Windows System Pixmap Format", {magick(".xpm", "XPM")}, true},
    {"3FR", "Hasselblad Digital Camera Raw Image", {raw(".3fr")}},
    {"ARW", "Sony Digital Camera Raw Image", {raw(".arw")}},
    {"BAY", "Casio Digital Camera Raw Image", {raw(".bay")}},
    {"BMQ", "NuCore Raw Image", {raw(".bmq")}},
    {"CAP", "Phase One Digital Camera Raw Image", {raw(".cap")}},
    {"CR2", "Canon Digital Camera RAW Image", {raw(".cr2")}},
    {"CRW", "Canon Digital Camera RAW Image", {raw(".crw")}},
    {"CS1", "Capture Shop Raw Image", {raw(".cs1")}},
    {"DC2", "Kodak Digital Camera Raw Image", {raw(".dc2")}},
    {"DCR", "Kodak Digital Camera Raw Image", {raw(".dcr")}},
    {"DCS", "Kodak Digital Camera Raw Image", {raw(".dcs")}},
    {"DNG", "Generic Digital Camera Raw Image", {raw(".dng")}},
    {"DRF", "Kodak Digital Camera Raw Image", {raw(".drf")}},
    {"DSC", "Kodak Digital Camera Raw Image", {raw(".dsc")}},
    {"ERF", "Epson Digital Camera Raw Image", {raw(".erf")}},
    {"FFF", "Imacon Digital Camera Raw Image", {raw(".fff")}},
    {"HDR", "Leaf Raw Image", {raw(".hdr")}},
    {"IA", "Sinar Raw Image", {refused(".ia", kNoSinarRaw)}},
    {"IIQ", "Phase One Digital Camera Raw Image", {raw(".iiq")}},
    {"K25", "Kodak Digital Camera Raw Image", {raw(".k25")}},
    {"KC2", "Kodak Digital Camera Raw Image", {raw(".kc2")}},
    {"KDC", "Kodak Digital Camera Raw Image", {raw(".kdc")}},
    {"MDC", "Minolta Digital Camera Raw Image", {raw(".mdc")}},
    {"MEF", "Mamiya Digital Camera Raw Image", {raw(".mef")}},
    {"MOS", "Mamiya Digital Camera Raw Image", {raw(".mos")}},
    {"MRW", "Minolta Dimage Digital Camera Raw Image", {raw(".mrw")}},
    {"NEF", "Nikon Digital Camera Raw Image", {raw(".nef")}},
    {"NRW", "Nikon Digital Camera Raw Image", {raw(".nrw")}},
    {"ORF", "Olympus Digital Camera Raw Image", {raw(".orf")}},
    {"PEF", "Pentax Digital Camera Raw Image", {raw(".pef")}},
    {"PTX", "Pentax Digital Camera Raw Image", {raw(".ptx")}},
    {"PXN", "Logitech Digital Camera Raw Image", {raw(".pxn")}},
    {"QTK", "Apple Quicktake Digital Camera Raw Image", {raw(".qtk")}},
    {"RAF", "Fuji Digital Camera Raw Image", {raw(".raf")}},
    {"RAW", "Panasonic Digital Camera Image", {raw(".raw")}},
    {"RDC", "Digital Foto Maker Raw Image", {raw(".rdc")}},
    {"RW2", "Panasonic Digital Camera Raw Image", {raw(".rw2")}},
    {"RWZ", "Rawzor Digital Camera Raw Image", {raw(".rwz")}},
    {"SR2", "Sony Digital Camera Raw Image", {raw(".sr2")}},
    {"SRF", "Sony Digital Camera Raw Image", {raw(".srf")}},
    {"STI", "Sinar Capture Shop Raw Image", {raw(".sti")}},
    {"CUR", "Microsoft Windows Cursor", {magick(".cur", "CUR")}},
    {"CUT", "Dr. Halo/Dr.Genius Clipboard Format", {magick(".cut", "CUT")}},
    {"DDS", "Microsoft DirectDraw Surface Format", {magick(".dds", "DDS")}},
    {"DIB", "Standard Windows Bitmap Format", {magick(".dib", "DIB")}},
    {"EMF", "Enhanced Windows Metaformat", {refused(".emf", kNoGdi)}},
    {"EXIF", "Exchangeable Image Format", {content(".exif")}},
    {"FAX", "Group 3 Raw Fax Format", {magick(".fax", "FAX")}},
    {"HDR", "High Dynamic Range Format ", {content(".hdr")}}, // Radiance
    {"IFF", "Interchange Format", {content(".iff")}},
    {"JBIG",
     "Joint Bi-level Image Experts Group",
     {magick(".jbig", "JBIG"), magick(".bie", "JBIG"), magick(".jbg", "JBIG"), content(".jb2"),
      content(".jbig2")}},
    {"JIF", "JPEG File Interchange Format", {content(".jif"), content(".jfif")}},
    {"JNG", "JPEG Network Graphics", {magick(".jng", "JNG")}},
    {"KOA", "KOALA Format", {refused(".koa", kNotKoala), notOffered(refused(".kla", kNotKoala))}},
    {"LBM", "Interchange File Format-Interleaved Bitmap", {content(".lbm")}},
    {"MNG", "Multiple-image Network Graphics", {magick(".mng", "MNG")}},
    {"PBM", "Portable Bitmap File", {content(".pbm")}},
    {"PCD", "Kodak Photo-CD file", {refused(".pcd", kNotPhotoCd)}},
    {"PCX", "PC Paintbrush Format", {magick(".pcx", "PCX")}},
    {"PFM", "Portable Float Map", {content(".pfm")}},
    {"PGM", "Portable Graymap File", {content(".pgm")}},
    {"RAS", "Sun Raster Format", {magick(".ras", "SUN")}},
    {"RLE", "Standard Windows Bitmap format", {magick(".rle", "RLE")}},
    {"SGI", "Silicon Graphics Image Format", {magick(".sgi", "SGI")}},
    {"WMF", "Standard Windows Metaformat", {magick(".wmf", "WMF")}},
    {"XBM", "X-Bitmap Format", {magick(".xbm", "XBM")}},
};

} // namespace

std::span<const InputExtension> InputFormat::usedExtensions() const {
    int n = 0;
    while (n < kMaxExtensions && extensions[n].extension)
        ++n;
    return {extensions, static_cast<std::size_t>(n)};
}

std::span<const InputFormat> inputFormats() {
    return formats;
}

const InputExtension* inputExtension(std::string_view extension) {
    for (const InputFormat& format : formats) {
        for (const InputExtension& e : format.usedExtensions()) {
            if (extension == e.extension)
                return &e;
        }
    }
    return nullptr;
}

} // namespace vx::imaging
