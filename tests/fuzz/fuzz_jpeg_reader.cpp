// The direct JPEG decoder on arbitrary bytes: libjpeg behind our memory source and error trap,
// the strips of rows decoded into the picture (the spare row of a size rounded up included),
// and the fields built from the markers (EXIF parsed by libvips, XMP, IPTC, ICC chunks). It
// reads and writes nothing outside what it was given and what it made, and a picture it gives
// is one libvips can read whole.
#include "FuzzInput.h"

#include "platform/imaging/internal/ImageAccess.h"
#include "platform/imaging/internal/JpegHeader.h"
#include "platform/imaging/internal/JpegReader.h"

#include <cstdint>
#include <cstdlib>

using namespace vx::imaging::detail;

namespace {

void check(bool ok) {
    if (!ok)
        std::abort();
}

// The loader reads the quick header first; larger pictures are left out here only to keep
// each input fast.
constexpr std::uint64_t kMaxSourcePixels = 4u << 20;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ensureVipsStarted();
    auto file = inputFile(data, size);
    if (!file.ok())
        return 0;
    const auto header = readJpegHeader(file.value());
    if (!header || std::uint64_t(header->width) * std::uint64_t(header->height) > kMaxSourcePixels)
        return 0;
    // The scale from the input's last byte, so that every scale is tried.
    const int shrink = 1 << (data[size - 1] & 3);
    bool declined = false;
    auto image = readJpegDirectly(
        file.value(), [&](bool) { return shrink; }, &declined);
    if (!image)
        return 0;
    check(!declined);
    VipsImage* out = image->get_image();
    check(out->Xsize == header->width / shrink && out->Ysize == header->height / shrink);
    check(out->Bands == 1 || out->Bands == 3);
    check(out->BandFmt == VIPS_FORMAT_UCHAR);
    double sum = 0;
    check(vips_avg(out, &sum, static_cast<const char*>(nullptr)) == 0);
    return 0;
}
