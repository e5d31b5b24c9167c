#pragma once

// Reading photos from disk. Every photo is untrusted input: files are opened through a
// descriptor (a name like "x.jpg[shrink=2]" is just a name), only regular files are read,
// the size in the header is checked against the pixel limit before any pixel is decoded,
// and a truncated or damaged file is a failure, never a partly grey picture.
//
// Decoders, chosen by content first (the extension is only a hint where content cannot
// tell, e.g. TIFF-like camera raw): libvips' own loaders (JPEG, PNG, TIFF, GIF, WebP, HEIF,
// JPEG 2000, PNM/PFM, Radiance HDR, OpenEXR, PDF at 110 DPI), LibRaw for camera raw, and
// ImageMagick (through libvips, with a fixed coder per extension and no external
// delegates) for the older formats (PSD, PICT, PCX, SGI, TGA, BMP, ICO, WMF, ...).
//
// A photo with an EXIF orientation arrives upright, with the orientation tag removed.

#include "platform/imaging/Image.h"
#include "platform/imaging/Result.h"

#include <cstdint>
#include <functional>
#include <string>

namespace vx::imaging {

struct ReducedSize {
    int width = 0;
    int height = 0;
};

struct LoadOptions {
    // 1-based page of a TIFF or PDF, or frame of a GIF; 1 for single-page formats.
    int page = 1;
    // false: the whole picture is decoded inside loadImage, so every decoding error shows
    //        there and the file is no longer needed afterwards (safe to replace it).
    // true:  pixels are decoded on demand, once, top to bottom, by whatever reads the image
    //        next (e.g. resize then save): less memory and faster for large JPEGs in a
    //        straight load-resize-save pipeline. The image then must be read in one pass
    //        (no rotate/flip/crop-before-resize), decoding errors show in that later call,
    //        and the file stays open until the last copy of the image is released. Call
    //        materialize() to turn it into a fully decoded image at any point.
    bool sequential = false;
    // Resolution at which PDF pages are rendered.
    double pdfDpi = 110.0;
    // Given the upright size of the picture in the file, the size the caller will resize it
    // to next ({0, 0}: it will not). A decoder that can reduce while decoding (JPEG at 1/2,
    // 1/4 and 1/8) then decodes at its smallest scale that leaves that resize at least 1.5
    // times the size, or at 1/2 when that is the size exactly: a large photo made small is read
    // several times faster and in a fraction of the memory, and looks the same. The image's
    // sourceWidth() and sourceHeight() keep the size in the file.
    std::function<ReducedSize(int width, int height)> resizedTo = {};
};

// Loads one page or frame of a photo file. On failure the reason names the file and the
// step that failed ("open", "identify", "size check", "decode", ...).
Result<Image> loadImage(const std::string& path, const LoadOptions& options = {});

// Returns an image whose pixels are all decoded and held in memory (a no-op for images that
// already are). Use it when the source file must be fully read before anything else
// happens: e.g. a sequentially loaded photo whose output path is the photo's own path must
// be materialized before the output is written over it.
Result<Image> materialize(const Image& image);

// What the header of a photo says, without decoding pixels.
struct ImageHeader {
    int width = 0;  // of page 1
    int height = 0; // of page 1
    int pages = 1;  // TIFF pages, GIF frames, PDF pages; 1 for other formats
    // The decoder: "jpeg", "png", "tiff", "gif", "pdf", "webp", "heif" (HEIC and AVIF), "jxl",
    // "jp2k", "hdr" (Radiance), "exr", "raw" (LibRaw), "magick" (ImageMagick), "jbig2"
    // (jbig2dec), or one of our own readers: "pnm" (Netpbm), "ilbm" (Amiga IFF), "koala".
    std::string format;
};
Result<ImageHeader> readHeader(const std::string& path);

// Largest number of pixels (width x height) a photo may claim before decoding is refused.
// One process-wide setting; the default allows 16383 x 16383.
constexpr std::uint64_t kDefaultPixelLimit = 16383ull * 16383ull; // 268,402,689
void setPixelLimit(std::uint64_t pixels);
std::uint64_t pixelLimit();

} // namespace vx::imaging
