#pragma once

// Inside the imaging layer only: camera raw files through LibRaw.

#include "platform/imaging/Result.h"

#include <cstdint>
#include <vips/vips8>

namespace vx::imaging::detail {

class SafeFile;

// The size of the picture a raw file develops to. *notRaw is set when LibRaw does not
// recognise the content at all (other decoders may still read it).
struct RawHeader {
    int width = 0;
    int height = 0;
};
Result<RawHeader> probeRaw(const SafeFile& file, bool* notRaw);

// Decodes a raw file to 16-bit RGB (camera white balance, upright). Refuses pictures over
// pixelLimit before unpacking; LibRaw's own allocations are capped as well. *notRaw as above.
Result<vips::VImage> decodeRaw(const SafeFile& file, std::uint64_t pixelLimit, bool* notRaw);

} // namespace vx::imaging::detail
