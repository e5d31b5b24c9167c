#pragma once

// Inside the imaging layer only: the formats our own code decodes (no library reads them
// right), and running those decoders on an open photo file.

#include "platform/imaging/Result.h"
#include "platform/imaging/internal/DecodedPixels.h"

#include <string>
#include <vips/vips8>

namespace vx::imaging::detail {

class SafeFile;

struct OwnDecoder {
    const char* format; // short name reported to callers
    // Whether the file is this format, from its first bytes and (for formats without a
    // signature) its lower-case extension and size, or (for formats whose header may lie
    // anywhere) the file itself.
    bool (*matches)(Bytes head, const std::string& ext, const SafeFile& file);
    // The picture size its header gives; `head` holds the file's first kOwnHeaderBytes.
    Decoded<PictureSize> (*size)(Bytes head, const SafeFile& file);
    Decoded<DecodedPixels> (*decode)(Bytes file, std::uint64_t pixelLimit);
    // For a file whose samples are stored exactly as decoded (8-bit, full range, rows top to
    // bottom), fills in the picture's layout and where the samples start, and returns true: the
    // file's own bytes then become the picture, with no second copy. Null for formats that never
    // store them so.
    bool (*storedAsDecoded)(Bytes file, DecodedPixels* layout);
};

// How many of a file's first bytes the decoders need to tell their format and size.
constexpr std::size_t kOwnHeaderBytes = 64 * 1024;

// The own decoder for the file, whose first kOwnHeaderBytes are `head`, or nullptr.
const OwnDecoder* ownDecoderFor(Bytes head, const std::string& ext, const SafeFile& file);

// The picture size the file's header gives.
Result<PictureSize> ownSize(const SafeFile& file, const OwnDecoder& decoder);

// Decodes the whole file into memory. A picture whose decoded size differs from its header's
// is a failure, never a picture.
Result<vips::VImage> decodeOwn(const SafeFile& file, const OwnDecoder& decoder,
                               std::uint64_t pixelLimit);

// Our pixels as a libvips image held in memory, tagged with their colour space. The image takes
// the pixels over (no copy) and frees them when it closes.
vips::VImage toVips(DecodedPixels pixels);

} // namespace vx::imaging::detail
