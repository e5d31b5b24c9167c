// The quick JPEG header read on arbitrary bytes: libjpeg's marker reading behind our own file
// source, and the walk over the EXIF block for its orientation. Neither reads outside what it
// was given, and what they report is a size and an orientation a photo can have.
#include "FuzzInput.h"

#include "platform/imaging/internal/JpegHeader.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace vx::imaging::detail;

namespace {

void check(bool ok) {
    if (!ok)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The block as an APP1 marker would hold it: copied, so that reading past it is caught.
    const std::vector<unsigned char> block(data, data + size);
    const int orientation = exifOrientation(block.data(), block.size());
    check(orientation >= 0 && orientation <= 8);

    auto file = inputFile(data, size);
    if (!file.ok()) // an empty file is refused before any reading
        return 0;
    if (const auto header = readJpegHeader(file.value())) {
        check(header->width >= 1 && header->height >= 1);
        check(header->orientation >= 0 && header->orientation <= 8);
    }
    return 0;
}
