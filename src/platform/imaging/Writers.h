#pragma once

// Encoding an image into one of the 14 output formats.
//
// Every write goes to a temporary file in the target folder that is renamed over the target
// only when complete: a failed write leaves no partial file and keeps an existing file as it
// was. The path is used exactly as given (a name like "a.jpg[Q=5]" is just a name).

#include "platform/imaging/Conversion.h"
#include "platform/imaging/Image.h"
#include "platform/imaging/Pages.h"
#include "platform/imaging/Result.h"

#include <optional>
#include <string>

namespace vx::imaging {

// Order = the output format number (0-13).
enum class OutputFormat { Bmp, Gif, Jp2, J2c, Jpeg, Pdf, Png, Tga, Tiff, Ico, Wbmp, Exr, Pnm, Xpm };
constexpr int kOutputFormatCount = 14;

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

struct EncodeOptions {
    bool gifInterlace = false;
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
};

// The conversion writeImage applies before encoding (none for GIF, PDF, ICO and EXR).
std::optional<PixelDepth> conversionFor(OutputFormat format, const EncodeOptions& options);

// Converts (see conversionFor) and writes the image to path. Resolution (the image's
// xResolution/yResolution) is stored by JPEG, PNG, TIFF and BMP; a PDF page is sized
// from it (points = pixels * 72 / dpi). A PDF written here has one page.
// Notes: ICO holds at most 256 x 256 pixels (larger images fail with a reason); WBMP is
// always 1 bpp; JP2 and J2C carry no resolution (OpenJPEG writes none).
Status writeImage(const Image& image, const std::string& path, OutputFormat format,
                  const EncodeOptions& options = {});

} // namespace vx::imaging
