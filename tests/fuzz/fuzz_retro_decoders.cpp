// Our own photo decoders (Netpbm, Amiga IFF, Koala, the JBIG2 header reader in front of
// jbig2dec, and the Photo CD header reader with ImageMagick's coder behind it) on arbitrary
// bytes: they never read out of bounds, the size a header promises is
// the size decoded, and the pixels fill the picture.
#include "platform/imaging/internal/IlbmDecoder.h"
#include "platform/imaging/internal/Jbig2Decoder.h"
#include "platform/imaging/internal/KoalaDecoder.h"
#include "platform/imaging/internal/NetpbmDecoder.h"
#include "platform/imaging/internal/PcdDecoder.h"

#include <cstdlib>
#include <cstring>

using namespace vx::imaging::detail;

namespace {

void check(bool ok) {
    if (!ok)
        std::abort();
}

// Small enough that a fuzzed header cannot ask for gigabytes.
constexpr std::uint64_t kLimit = 1u << 20;
// Photo CD sizes are fixed; up to 4 Base, whose Huffman-coded residuals are the part of
// ImageMagick's coder worth fuzzing (16 Base needs some 250 MB per run).
constexpr std::uint64_t kPcdLimit = 1536 * 1024;

void checkDecoded(const Decoded<PictureSize>& size, const Decoded<DecodedPixels>& pixels) {
    if (!pixels.ok())
        return;
    const DecodedPixels& p = pixels.value;
    check(size.ok());
    check(std::uint64_t(p.width) == size.value.width &&
          std::uint64_t(p.height) == size.value.height);
    const std::size_t sample = p.sample == DecodedPixels::Sample::U8    ? 1
                               : p.sample == DecodedPixels::Sample::U16 ? 2
                                                                        : 4;
    check(p.data.size() ==
          std::size_t(p.width) * std::size_t(p.height) * std::size_t(p.bands) * sample);
}

// A Netpbm file read as stored is exactly what decoding gives, and lies inside the file.
void checkStored(Bytes bytes, const Decoded<DecodedPixels>& decoded) {
    DecodedPixels layout;
    if (!netpbmStoredAsDecoded(bytes, &layout))
        return;
    const std::size_t length =
        std::size_t(layout.width) * std::size_t(layout.height) * std::size_t(layout.bands);
    check(layout.offset <= bytes.size() && length <= bytes.size() - layout.offset);
    if (!decoded.ok()) // over the pixel limit: decoding refuses, reading as stored does not look
        return;
    const DecodedPixels& p = decoded.value;
    check(p.width == layout.width && p.height == layout.height && p.bands == layout.bands);
    check(p.data.size() == length &&
          std::memcmp(p.data.data(), bytes.data() + layout.offset, length) == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Bytes bytes(data, size);
    if (isNetpbm(bytes)) {
        const auto decoded = decodeNetpbm(bytes, kLimit);
        checkDecoded(netpbmSize(bytes), decoded);
        checkStored(bytes, decoded);
    }
    if (isIlbm(bytes))
        checkDecoded(ilbmSize(bytes), decodeIlbm(bytes, kLimit));
    if (isJbig2(bytes))
        checkDecoded(jbig2Size(bytes), decodeJbig2(bytes, kLimit));
    if (isPcd(bytes))
        checkDecoded(pcdSize(bytes), decodePcd(bytes, kPcdLimit));
    if (isKoala(".koa", size))
        checkDecoded(koalaSize(bytes), decodeKoala(bytes, kLimit));
    return 0;
}
