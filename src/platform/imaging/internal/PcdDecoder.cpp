#include "platform/imaging/internal/PcdDecoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

#include <magick/MagickCore.h>

namespace vx::imaging::detail {

namespace {

constexpr std::size_t kSector = 0x800;
// The information header fills the second sector; its attribute byte holds the turn the
// photo needs (bits 0-1) and the highest resolution stored (bits 2-3).
constexpr std::size_t kAttributes = kSector + 0x602;
// ImageMagick reads the first three sectors before anything else.
constexpr std::size_t kHeaderBytes = 3 * kSector;

struct Pac {
    int width = 0; // stored, landscape
    int height = 0;
    int turn = 0; // 0 none, 1 a quarter counter-clockwise, 2 a half, 3 a quarter clockwise
};

Decoded<Pac> readPac(Bytes head) {
    if (!isPcd(head))
        return Decoded<Pac>::failed("not a Photo CD image pac (no \"PCD_IPI\" header)");
    if (head.size() < kHeaderBytes)
        return Decoded<Pac>::failed("the file ends inside its header");
    const unsigned attributes = head[kAttributes];
    int scale = 1;
    switch ((attributes >> 2) & 3) {
    case 0: // Base
        scale = 1;
        break;
    case 1: // 4 Base
        scale = 2;
        break;
    case 2: // 16 Base
        scale = 4;
        break;
    default:
        return Decoded<Pac>::failed("the header names no resolution Photo CD has");
    }
    return Decoded<Pac>{Pac{768 * scale, 512 * scale, int(attributes & 3)}, {}};
}

// MagickCore is set up on the first Photo CD only: it reads its configuration files and
// registers its coders, which a run without Photo CD pictures need not pay for. libvips'
// ImageMagick loader may set it up as well; MagickCore does that once whoever asks first.
void startMagick() {
    static std::once_flag once;
    std::call_once(once, [] { MagickCoreGenesis(nullptr, MagickFalse); });
}

struct ExceptionDeleter {
    void operator()(ExceptionInfo* e) const { DestroyExceptionInfo(e); }
};
struct ImageInfoDeleter {
    void operator()(ImageInfo* i) const { DestroyImageInfo(i); }
};
struct ImageDeleter {
    void operator()(Image* i) const { DestroyImageList(i); }
};

// ImageMagick's reason for a failure or a warning, or "" when there is none.
std::string magickReason(const ExceptionInfo* e) {
    if (!e || e->severity == UndefinedException)
        return {};
    std::string reason = e->reason ? e->reason : "unknown error";
    // ImageMagick appends the (here empty) file name and its source position after a quote.
    reason = reason.substr(0, reason.find(" `"));
    if (e->severity < ErrorException)
        reason += " (a warning: the coded data is damaged)";
    return "ImageMagick's Photo CD reader: " + reason;
}

std::string sizeText(std::size_t width, std::size_t height) {
    return std::to_string(width) + " x " + std::to_string(height);
}

void turnHalf(std::vector<unsigned char>& rgb) {
    const std::size_t pixels = rgb.size() / 3;
    for (std::size_t i = 0, j = pixels - 1; i < j; ++i, --j)
        std::swap_ranges(rgb.begin() + std::ptrdiff_t(i * 3),
                         rgb.begin() + std::ptrdiff_t(i * 3 + 3),
                         rgb.begin() + std::ptrdiff_t(j * 3));
}

} // namespace

bool isPcd(Bytes head) {
    static constexpr char kInformation[] = "PCD_IPI";
    static constexpr char kOverview[] = "PCD_OPA";
    return head.size() >= kSector + 7 && std::memcmp(head.data() + kSector, kInformation, 7) == 0 &&
           std::memcmp(head.data(), kOverview, 7) != 0;
}

Decoded<PictureSize> pcdSize(Bytes head) {
    auto pac = readPac(head);
    if (!pac.ok())
        return Decoded<PictureSize>::failed(pac.error);
    const Pac& p = pac.value;
    const bool quarter = p.turn % 2 == 1;
    return Decoded<PictureSize>{PictureSize{std::uint64_t(quarter ? p.height : p.width),
                                            std::uint64_t(quarter ? p.width : p.height)},
                                {}};
}

void photoYccToRgb(std::span<unsigned char> samples) {
    // Kodak's recovery of luma and chroma from the stored bytes, and the R'G'B' they give on
    // a BT.709 display; the result spans 0..346, of which 0..255 is shown.
    struct Tables {
        float luma[256], blue[256], red[256], greenFromBlue[256], greenFromRed[256];
    };
    static const Tables t = [] {
        Tables k{};
        for (int i = 0; i < 256; ++i) {
            k.luma[i] = 1.3584f * float(i);
            k.blue[i] = 2.2179f * float(i - 156);
            k.red[i] = 1.8215f * float(i - 137);
            k.greenFromBlue[i] = -0.194f * k.blue[i];
            k.greenFromRed[i] = -0.509f * k.red[i];
        }
        return k;
    }();
    const auto byte = [](float v) {
        return static_cast<unsigned char>(std::clamp(std::lround(v), 0L, 255L));
    };
    for (std::size_t i = 0; i + 2 < samples.size(); i += 3) {
        const unsigned char y = samples[i], c1 = samples[i + 1], c2 = samples[i + 2];
        const float l = t.luma[y];
        samples[i] = byte(l + t.red[c2]);
        samples[i + 1] = byte(l + t.greenFromBlue[c1] + t.greenFromRed[c2]);
        samples[i + 2] = byte(l + t.blue[c1]);
    }
}

Decoded<DecodedPixels> decodePcd(Bytes file, std::uint64_t pixelLimit) {
    using Result = Decoded<DecodedPixels>;
    auto pac = readPac(file);
    if (!pac.ok())
        return Result::failed(pac.error);
    const Pac& p = pac.value;
    if (std::uint64_t(p.width) * std::uint64_t(p.height) > pixelLimit)
        return Result::failed(sizeText(p.width, p.height) + " pixels is over the limit of " +
                              std::to_string(pixelLimit) + " pixels");

    startMagick();
    std::unique_ptr<ExceptionInfo, ExceptionDeleter> exception(AcquireExceptionInfo());
    std::unique_ptr<ImageInfo, ImageInfoDeleter> info(AcquireImageInfo());
    if (!exception || !info)
        return Result::failed("out of memory");
    // The coder is named and the bytes come from memory: ImageMagick neither picks a coder by
    // content nor opens a file. Its reader chooses the resolution by the size asked for.
    CopyMagickString(info->magick, "PCD", MaxTextExtent);
    info->filename[0] = '\0';
    info->affirm = MagickTrue;
    const std::string resolution = std::to_string(p.width) + "x" + std::to_string(p.height);
    CloneString(&info->size, resolution.c_str());
    std::unique_ptr<Image, ImageDeleter> image(
        BlobToImage(info.get(), file.data(), file.size(), exception.get()));
    if (std::string reason = magickReason(exception.get()); !reason.empty())
        return Result::failed(reason);
    if (!image)
        return Result::failed("ImageMagick's Photo CD reader gave no picture");
    if (std::string reason = magickReason(&image->exception); !reason.empty())
        return Result::failed(reason);
    if (image->colorspace != YCCColorspace)
        return Result::failed("ImageMagick's Photo CD reader gave no PhotoYCC samples");

    const bool quarter = p.turn % 2 == 1;
    const std::size_t width = quarter ? p.height : p.width;
    const std::size_t height = quarter ? p.width : p.height;
    if (image->columns != width || image->rows != height || image->next)
        return Result::failed("the decoded picture is " + sizeText(image->columns, image->rows) +
                              " pixels, the header says " + sizeText(width, height));

    DecodedPixels out;
    out.width = int(width);
    out.height = int(height);
    out.bands = 3;
    out.sample = DecodedPixels::Sample::U8;
    out.data.resize(width * height * 3);
    // Exported as stored: luma, chroma 1, chroma 2 in the red, green and blue channels.
    if (ExportImagePixels(image.get(), 0, 0, width, height, "RGB", CharPixel, out.data.data(),
                          exception.get()) == MagickFalse) {
        const std::string reason = magickReason(exception.get());
        return Result::failed(reason.empty() ? "ImageMagick gave no pixels" : reason);
    }
    photoYccToRgb(out.data);
    // ImageMagick turns quarter turns only.
    if (p.turn == 2)
        turnHalf(out.data);
    return Result{std::move(out), {}};
}

} // namespace vx::imaging::detail
