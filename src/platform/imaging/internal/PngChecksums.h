#pragma once

// Inside the imaging layer only: the chunk checksums of a PNG file.

#include "platform/imaging/Result.h"

namespace vx::imaging::detail {

class SafeFile;

// Checks the CRC of every chunk up to IEND. A critical chunk (IHDR, PLTE, IDAT, IEND) whose
// checksum does not match fails, naming it: libpng reports such damage only when it reaches
// the chunk's end, and for the last IDAT that happens after the last row, so inside libvips a
// damaged photo loaded or failed depending on thread timing. Ancillary chunks are left to
// libpng, which drops damaged ones; a file that ends early is left to the loader's truncation
// check.
Status checkPngChecksums(const SafeFile& file);

} // namespace vx::imaging::detail
