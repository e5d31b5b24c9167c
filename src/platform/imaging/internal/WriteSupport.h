#pragma once

// Inside the imaging layer only: pieces shared by the writers.

#include "platform/imaging/AtomicFile.h"
#include "platform/imaging/Image.h"
#include "platform/imaging/Result.h"
#include "platform/imaging/Writers.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vips/vips8>

namespace vx::imaging::detail {

// "write \"<path>\" (<step>): <reason>", the form of every writing failure.
Status failure(const std::string& path, const std::string& step, const std::string& reason);
// The same with libvips' reason for a failed call: its exception's text (see vipsReason).
Status vipsFailure(const std::string& path, const std::string& step, const vips::VError& error);

// An sRGB (or greyscale when allowGrey) 8-bit image for encoders that take only that:
// converts 16-bit and float images and other colour spaces; keeps alpha when keepAlpha,
// otherwise composes it onto white. Throws vips::VError.
vips::VImage toSrgb8(const vips::VImage& in, bool keepAlpha, bool allowGrey = false);

// libimagequant's effort for GIF palettes (1-10): above 3 a photo takes up to twice as long
// for a palette no better to the eye; 3 is as good as the default by PSNR.
constexpr int kGifEffort = 3;
// Error diffusion at half strength: still no contours in skies, less grain, a file some 7 %
// smaller, a higher PSNR and a tenth less time than full strength.
constexpr double kGifDither = 0.5;

// Reads an image top to bottom in bands of rows: the only order a sequentially loaded
// image allows. Throws vips::VError.
class RowReader {
public:
    explicit RowReader(const vips::VImage& image);
    ~RowReader();
    RowReader(const RowReader&) = delete;
    RowReader& operator=(const RowReader&) = delete;

    // Makes rows [top, top + count) available; row(y) is then valid for them.
    void fetch(int top, int count);
    const unsigned char* row(int y) const;
    // Bytes from one fetched row to the next.
    std::size_t stride() const;

private:
    vips::VImage image_;
    VipsRegion* region_ = nullptr;
};

// Writes an 8-bit RGB image's pixels as the older formats store them: rows bottom to top,
// each pixel blue, green, red, each row zero-padded to rowBytes (at least width x 3).
Status writeBgrRowsBottomUp(const vips::VImage& rgb, AtomicFile& file, std::size_t rowBytes);

// A metadata block the picture carries (EXIF, XMP, IPTC, profile: VIPS_META_*_NAME), viewed in
// the picture's own memory; empty when it has none.
std::string_view metadataBlob(const vips::VImage& image, const char* field);

// Whether writeImage stores this picture's profile in the format (the format stores profiles,
// the output has colour, and the encoder takes this profile). Throws vips::VError.
bool storesProfile(OutputFormat format, const vips::VImage& image, const EncodeOptions& options);

// Writers behind writeImage, each writing into an open temporary file.
Status writeJpeg2000(const vips::VImage& rgb, AtomicFile& file, bool codeStream, int rate);
Status writeTga(const vips::VImage& rgb, AtomicFile& file);
Status writeBmp(const vips::VImage& rgb, AtomicFile& file);
Status writeExr(const vips::VImage& image, AtomicFile& file, ExrCompression compression);

// The web formats' encoders, each taking 8-bit sRGB (with or without alpha) with its profile,
// EXIF and XMP. WebP writes into a target and throws vips::VError.
constexpr int kWebPMaxSide = 16383; // the largest width and height a WebP file holds
void writeWebP(const vips::VImage& rgb, vips::VTarget& target, const WebPOptions& options);
// JPEG XL into an open temporary file.
Status writeJxl(const vips::VImage& rgb, AtomicFile& file, const JxlOptions& options);
// AVIF (AV1) when av1, otherwise HEIC (HEVC), into an open temporary file.
Status writeHeif(const vips::VImage& rgb, AtomicFile& file, const HeifOptions& options, bool av1);

// Encodes the image as a one-page PDF at the image's own resolution.
Status writePdfPage(const Image& image, const std::string& path, int quality, const PdfInfo& info);

} // namespace vx::imaging::detail
