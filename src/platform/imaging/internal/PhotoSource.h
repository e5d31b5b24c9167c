#pragma once

// Inside the imaging layer only: finding the decoder for an open photo file and running
// libvips loaders on it.

#include "platform/imaging/Result.h"
#include "platform/imaging/internal/DecoderTable.h"
#include "platform/imaging/internal/OwnDecoder.h"

#include <cstdint>
#include <string>
#include <vips/vips8>

namespace vx::imaging::detail {

class SafeFile;

enum class DecoderKind { Native, OpenExr, Raw, Magick, Own };

struct Decoder {
    DecoderKind kind = DecoderKind::Native;
    const NativeLoader* native = nullptr; // for Native
    const char* magickCoder = nullptr;    // for Magick
    const OwnDecoder* own = nullptr;      // for Own
};

// The short format name reported to callers ("jpeg", "exr", "pnm" ...).
const char* formatName(const Decoder& decoder);

// Content first; the extension decides only where the content cannot (camera raw, and the
// legacy formats without a signature). considerRaw=false when LibRaw already said no.
Result<Decoder> identify(const SafeFile& file, bool considerRaw);

// Opens page `page` (1-based) with a libvips loader and reads its header only: no pixel is
// decoded yet. Loaders that read through a file name (OpenEXR, ImageMagick) get the
// descriptor's name, so the image must be decoded before `file` closes.
Result<vips::VImage> openHeader(const SafeFile& file, const Decoder& decoder, int page,
                                double pdfDpi);

// The same for a native loader reading `source` (one reference is taken over). A paged loader
// stacks `pages` pages from pageIndex on, top to bottom (-1: all the rest). `shrink` (2, 4 or
// 8) has the JPEG loader decode at that fraction of the size.
Result<vips::VImage> openNativeHeader(const std::string& path, VipsSource* source,
                                      const NativeLoader& loader, int pageIndex, double pdfDpi,
                                      int pages = 1, int shrink = 1);

// The EXIF orientation (1-8) a loader found, 0 when it found none.
int orientationOf(const vips::VImage& image);

// A libvips source reading a duplicate of the file's descriptor (closed on exec).
VipsSource* sourceFor(const SafeFile& file);

// The steps of every load after the loader's header: the pixel limit, decoding (here, or on
// demand by whatever reads the image next when decodeNow is false) and turning the picture
// upright by its EXIF orientation. `header` must be the loader's own picture, which nothing
// but the loader holds (made by a loader run outside the operation cache, or made in memory):
// its header is set in place.
Result<vips::VImage> finishLoad(const std::string& path, vips::VImage header, bool decodeNow,
                                std::uint64_t pixelLimit);

// Fails when width x height is over the limit (or not a picture size at all).
Status checkSize(const std::string& path, std::uint64_t width, std::uint64_t height,
                 std::uint64_t limit);

// "<path>: <step>: <libvips' reason>": the reason of a failed libvips call, from its exception's
// text (`what`) or, for a C call, the text that call left (see vipsReason).
Status vipsFailure(const std::string& path, const std::string& step, const char* what = nullptr);

// The number of pages libvips reports for a multi-page format, 1 otherwise.
int pagesOf(const vips::VImage& header, const Decoder& decoder);

} // namespace vx::imaging::detail
