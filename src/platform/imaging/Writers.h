#pragma once

// Encoding an image into one of the output formats, and what each format stores.
//
// Every write goes to a temporary file in the target folder that is renamed over the target
// only when complete: a failed write leaves no partial file and keeps an existing file as it
// was. The path is used exactly as given (a name like "a.jpg[Q=5]" is just a name).

#include "platform/imaging/Conversion.h"
#include "platform/imaging/Image.h"
#include "platform/imaging/PageDocument.h"
#include "platform/imaging/Pages.h"
#include "platform/imaging/Result.h"

#include <memory>
#include <optional>
#include <string>

namespace vx::imaging {

// Order = the output format number (0-17). New formats are appended: a project stores the
// number.
enum class OutputFormat {
    Bmp,
    Gif,
    Jp2,
    J2c,
    Jpeg,
    Pdf,
    Png,
    Tga,
    Tiff,
    Ico,
    Wbmp,
    Exr,
    Pnm,
    Xpm,
    WebP,
    Avif,
    Jxl,
    Heic
};
constexpr int kOutputFormatCount = 18;

// What a written file of a format holds besides its pixels, as writeImage writes it (not what
// the format could hold in theory: a capability is listed once the writer stores it).
enum class Capability : unsigned {
    MultiPage = 1u << 0,  // one file holds several pages (a single document of a source's pages)
    Profile = 1u << 1,    // the picture's ICC profile, so its pixels keep their own colours
    Exif = 1u << 2,       // EXIF
    Xmp = 1u << 3,        // XMP
    Iptc = 1u << 4,       // IPTC
    Alpha = 1u << 5,      // transparency, for the pixel layouts that have it
    Resolution = 1u << 6, // the picture's horizontal and vertical resolution
};

// True when the format as written here stores what the capability names.
bool supports(OutputFormat format, Capability capability);

// The largest width and height a format holds, and what happens to a larger picture.
struct SizeLimit {
    int maxSide = 0;     // 0: only the decoding pixel limit
    bool shrunk = false; // made to fit keeping its proportions; otherwise the write fails
};
SizeLimit sizeLimit(OutputFormat format);

// The resolution in dots per inch a picture of the format is to be given before it is written,
// whatever it carries (PDF pages are laid out at 110 DPI); nullopt: the picture's own.
// writeImage itself writes the resolution the picture has.
std::optional<double> fixedResolution(OutputFormat format);

// Whether a multi-page document of the format keeps every page in memory until it is written
// whole (a GIF's frames share one palette and are encoded together).
bool documentHoldsPages(OutputFormat format);

// Order = the positions of the TIFF compression list.
//  Lzw, Rle (PackBits; any depth), Jpeg (8-bit grey, 24 or 32 bpp only), Fax3 and Fax4
//  (CCITT group 3 / group 4; 1 bpp only), None.
// A combination a TIFF encoder cannot write (CCITT above 1 bpp, JPEG at 1 bpp or with a
// palette) fails with a reason and writes nothing; it is never silently changed.
enum class TiffCompression { Lzw, Rle, Jpeg, Fax3, Fax4, None };

// Order = the positions of the OpenEXR compression list. What each writes:
//  Piz   half-float pixels, PIZ wavelet compression
//  Float 32-bit float pixels, uncompressed
//  None  half-float pixels, uncompressed
//  Zip   half-float pixels, ZIP compression
//  Pxr24 32-bit float pixels, PXR24 compression (lossy 24-bit float)
//  B44   half-float pixels, B44 compression (lossy)
//  Lc    luminance/chroma: one full-resolution luminance and two subsampled chroma
//        channels (Y, RY, BY, plus A when there is alpha), half-float, PIZ compression
enum class ExrCompression { Piz, Float, None, Zip, Pxr24, B44, Lc };

struct TiffOptions {
    // Mono1, Palette8, Rgb24 or Argb32 (Grey8 is written as 8-bit greyscale).
    PixelDepth depth = PixelDepth::Rgb24;
    TiffCompression compression = TiffCompression::Lzw;
    int jpegQuality = 75; // 1-100, used by TiffCompression::Jpeg
};

// The TIFF depth list positions: 0 Mono1, 1 Palette8, 2 Rgb24, 3 Argb32.
std::optional<PixelDepth> tiffDepthAt(int position);

struct WebPOptions {
    int quality = 80; // 1-100
    bool lossless = false;
};

// AVIF (AV1) and HEIC (HEVC).
struct HeifOptions {
    int quality = 50; // 1-100
    // 1 (slowest, smallest file) to 9 (fastest).
    int speed = 5;
};

struct JxlOptions {
    int quality = 90; // 1-100
    bool lossless = false;
    int effort = 7; // 3 (fastest) to 9 (slowest, smallest file)
};

struct EncodeOptions {
    bool gifInterlace = false;
    int gifFrameDelay = 0; // hundredths of a second each frame of a GIF document is shown
    // JPEG 2000 compression ratio (1-512): the code stream is about 1/rate of the raw 24-bit
    // size; 1 means lossless (reversible wavelet).
    int jpeg2000Rate = 16;
    int jpegQuality = 75;                     // 1-100
    PixelDepth jpegDepth = PixelDepth::Rgb24; // Rgb24 or Grey8
    PixelDepth pngDepth = PixelDepth::Rgb24;  // Rgb24 or Argb32
    TiffOptions tiff;
    ExrCompression exrCompression = ExrCompression::Piz;
    int pdfQuality = 75; // 1-100: JPEG quality of the page image
    PdfInfo pdfInfo;     // document information of a one-page PDF
    WebPOptions webp;
    HeifOptions avif{60, 5};
    HeifOptions heic{50, 5};
    JxlOptions jxl;
};

// The conversion writeImage applies before encoding (none for GIF, PDF, ICO, EXR and the web
// formats, which take 8-bit sRGB with or without alpha as the picture has it).
std::optional<PixelDepth> conversionFor(OutputFormat format, const EncodeOptions& options);

// Converts (see conversionFor) and writes the image to path. Resolution (the image's
// xResolution/yResolution) is stored where supports() says so; a PDF page is sized from it
// (points = pixels * 72 / dpi). A PDF written here has one page.
// Notes: ICO holds at most 256 x 256 pixels (a larger picture is shrunk to fit, keeping its
// proportions); WebP at most 16383 x 16383 (a larger one fails with a reason); WBMP is always
// 1 bpp.
Status writeImage(const Image& image, const std::string& path, OutputFormat format,
                  const EncodeOptions& options = {});

// Begins a document of several pages at path in a format that supports Capability::MultiPage
// (fails for any other), with the format's options. Nothing is at path before the document is
// finished.
Result<std::unique_ptr<PageDocument>> beginDocument(const std::string& path, OutputFormat format,
                                                    const EncodeOptions& options = {});

// The pixel size writeImage writes the image at: its own size, except that an icon larger than
// 256 x 256 is made to fit.
struct WrittenSize {
    int width = 0;
    int height = 0;
};
WrittenSize writtenSize(const Image& image, OutputFormat format);

} // namespace vx::imaging
