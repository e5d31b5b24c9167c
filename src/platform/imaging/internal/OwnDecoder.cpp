#include "platform/imaging/internal/OwnDecoder.h"

#include "platform/imaging/internal/IlbmDecoder.h"
#include "platform/imaging/internal/Jbig2Decoder.h"
#include "platform/imaging/internal/KoalaDecoder.h"
#include "platform/imaging/internal/NetpbmDecoder.h"
#include "platform/imaging/internal/PcdDecoder.h"
#include "platform/imaging/internal/PhotoSource.h"
#include "platform/imaging/internal/SafeFile.h"
#include "platform/imaging/internal/TiffFloatDecoder.h"

namespace vx::imaging::detail {

namespace {

bool netpbmMatches(Bytes head, const std::string&, const SafeFile&) {
    return isNetpbm(head);
}

bool ilbmMatches(Bytes head, const std::string&, const SafeFile&) {
    return isIlbm(head);
}

bool jbig2Matches(Bytes head, const std::string&, const SafeFile&) {
    return isJbig2(head);
}

bool pcdMatches(Bytes head, const std::string&, const SafeFile&) {
    return isPcd(head);
}

bool wideFloatTiffMatches(Bytes head, const std::string&, const SafeFile& file) {
    return isWideFloatTiff(file, head);
}

bool koalaMatches(Bytes, const std::string& ext, const SafeFile& file) {
    return isKoala(ext, file.size());
}

// A size read from the header's bytes alone.
template <Decoded<PictureSize> (*fromHead)(Bytes)>
Decoded<PictureSize> headSize(Bytes head, const SafeFile&) {
    return fromHead(head);
}

Decoded<PictureSize> wideFloatTiffSizeOf(Bytes, const SafeFile& file) {
    return wideFloatTiffSize(file);
}

const OwnDecoder kDecoders[] = {
    {"pnm", netpbmMatches, headSize<netpbmSize>, decodeNetpbm, netpbmStoredAsDecoded},
    {"ilbm", ilbmMatches, headSize<ilbmSize>, decodeIlbm, nullptr},
    {"koala", koalaMatches, headSize<koalaSize>, decodeKoala, nullptr},
    {"jbig2", jbig2Matches, headSize<jbig2Size>, decodeJbig2, nullptr},
    {"pcd", pcdMatches, headSize<pcdSize>, decodePcd, nullptr},
    {"tiff", wideFloatTiffMatches, wideFloatTiffSizeOf, decodeWideFloatTiff, nullptr},
};

void freeHeldPixels(VipsImage*, void* held) {
    delete static_cast<std::vector<unsigned char>*>(held);
}

std::string sizeText(std::uint64_t width, std::uint64_t height) {
    return std::to_string(width) + " x " + std::to_string(height);
}

} // namespace

const OwnDecoder* ownDecoderFor(Bytes head, const std::string& ext, const SafeFile& file) {
    for (const OwnDecoder& decoder : kDecoders) {
        if (decoder.matches(head, ext, file))
            return &decoder;
    }
    return nullptr;
}

Result<PictureSize> ownSize(const SafeFile& file, const OwnDecoder& decoder) {
    const auto head = file.head(kOwnHeaderBytes);
    auto size = decoder.size(head, file);
    if (!size.ok())
        return loadFailure(file.path(), "read header", size.error);
    return size.value;
}

vips::VImage toVips(DecodedPixels pixels) {
    VipsBandFormat format = VIPS_FORMAT_UCHAR;
    VipsInterpretation space =
        pixels.bands < 3 ? VIPS_INTERPRETATION_B_W : VIPS_INTERPRETATION_sRGB;
    switch (pixels.sample) {
    case DecodedPixels::Sample::U8:
        break;
    case DecodedPixels::Sample::U16:
        format = VIPS_FORMAT_USHORT;
        space = pixels.bands < 3 ? VIPS_INTERPRETATION_GREY16 : VIPS_INTERPRETATION_RGB16;
        break;
    case DecodedPixels::Sample::F32:
        format = VIPS_FORMAT_FLOAT;
        space = pixels.bands < 3 ? VIPS_INTERPRETATION_B_W : VIPS_INTERPRETATION_scRGB;
        break;
    }
    // The image holds our buffer rather than a copy of it (a second copy of a large picture
    // cost as much as decoding it) and frees it when it closes.
    if (pixels.offset > pixels.data.size())
        throw vips::VError("the pixels start after the end of their buffer");
    auto* held = new std::vector<unsigned char>(std::move(pixels.data));
    VipsImage* wrapped =
        vips_image_new_from_memory(held->data() + pixels.offset, held->size() - pixels.offset,
                                   pixels.width, pixels.height, pixels.bands, format);
    if (!wrapped) {
        delete held;
        throw vips::VError();
    }
    g_signal_connect(wrapped, "postclose", G_CALLBACK(freeHeldPixels), held);
    // The new image is ours alone: its colour space is set in place.
    wrapped->Type = space;
    return vips::VImage(wrapped);
}

Result<vips::VImage> decodeOwn(const SafeFile& file, const OwnDecoder& decoder,
                               std::uint64_t pixelLimit) {
    auto header = ownSize(file, decoder);
    if (!header)
        return header.status();
    if (Status size = checkSize(file.path(), header->width, header->height, pixelLimit); !size)
        return size;
    auto bytes = file.readAll();
    if (!bytes)
        return bytes.status();
    Decoded<DecodedPixels> pixels;
    if (decoder.storedAsDecoded && decoder.storedAsDecoded(bytes.value(), &pixels.value))
        pixels.value.data = std::move(bytes.value());
    else
        pixels = decoder.decode(bytes.value(), pixelLimit);
    if (!pixels.ok())
        return loadFailure(file.path(), "decode", pixels.error);
    DecodedPixels& p = pixels.value;
    if (std::uint64_t(p.width) != header->width || std::uint64_t(p.height) != header->height)
        return loadFailure(file.path(), "size check",
                           "the decoded picture is " + sizeText(p.width, p.height) +
                               " pixels, the header says " +
                               sizeText(header->width, header->height));
    try {
        return toVips(std::move(p));
    } catch (const vips::VError& e) {
        return vipsFailure(file.path(), "decode", e.what());
    }
}

} // namespace vx::imaging::detail
