#include "platform/imaging/internal/KoalaDecoder.h"

namespace vx::imaging::detail {

namespace {

constexpr std::size_t kBitmap = 8000;
constexpr std::size_t kScreen = 1000;
constexpr std::size_t kColour = 1000;
constexpr std::size_t kBody = kBitmap + kScreen + kColour + 1; // and the background colour
constexpr int kWidth = 320;
constexpr int kHeight = 200;

// The C64's sixteen colours as commonly measured from the video chip's output.
constexpr unsigned char kPalette[16][3] = {
    {0x00, 0x00, 0x00}, {0xff, 0xff, 0xff}, {0x68, 0x37, 0x2b}, {0x70, 0xa4, 0xb2},
    {0x6f, 0x3d, 0x86}, {0x58, 0x8d, 0x43}, {0x35, 0x28, 0x79}, {0xb8, 0xc7, 0x6f},
    {0x6f, 0x4f, 0x25}, {0x43, 0x39, 0x00}, {0x9a, 0x67, 0x59}, {0x44, 0x44, 0x44},
    {0x6c, 0x6c, 0x6c}, {0x9a, 0xd2, 0x84}, {0x6c, 0x5e, 0xb5}, {0x95, 0x95, 0x95},
};

bool koalaLength(std::uint64_t size) {
    return size == kBody || size == kBody + 2;
}

} // namespace

bool isKoala(const std::string& ext, std::uint64_t fileSize) {
    return (ext == ".koa" || ext == ".kla") && koalaLength(fileSize);
}

Decoded<PictureSize> koalaSize(Bytes) {
    Decoded<PictureSize> out;
    out.value = {kWidth, kHeight};
    return out;
}

Decoded<DecodedPixels> decodeKoala(Bytes file, std::uint64_t pixelLimit) {
    using Result = Decoded<DecodedPixels>;
    if (!koalaLength(file.size()))
        return Result::failed("not a Koala picture: " + std::to_string(file.size()) +
                              " bytes instead of 10001 or 10003");
    if (std::uint64_t(kWidth) * kHeight > pixelLimit)
        return Result::failed("320 x 200 pixels is over the limit of " +
                              std::to_string(pixelLimit) + " pixels");
    const Bytes body = file.subspan(file.size() - kBody);
    const Bytes bitmap = body.subspan(0, kBitmap);
    const Bytes screen = body.subspan(kBitmap, kScreen);
    const Bytes colour = body.subspan(kBitmap + kScreen, kColour);
    const unsigned background = body[kBody - 1] & 0x0f;

    DecodedPixels pixels;
    pixels.width = kWidth;
    pixels.height = kHeight;
    pixels.bands = 3;
    pixels.data.resize(std::size_t(kWidth) * kHeight * 3);
    for (int y = 0; y < kHeight; ++y) {
        for (int cx = 0; cx < 40; ++cx) {
            const std::size_t cell = std::size_t(y / 8) * 40 + std::size_t(cx);
            const unsigned bits = bitmap[cell * 8 + std::size_t(y % 8)];
            for (int i = 0; i < 4; ++i) {
                unsigned index = background;
                switch ((bits >> (6 - 2 * i)) & 3) {
                case 1:
                    index = screen[cell] >> 4;
                    break;
                case 2:
                    index = screen[cell] & 0x0f;
                    break;
                case 3:
                    index = colour[cell] & 0x0f;
                    break;
                default:
                    break;
                }
                // Each multicolour pixel is two pixels wide on the screen.
                unsigned char* out = pixels.data.data() +
                                     (std::size_t(y) * kWidth + std::size_t(cx * 8 + i * 2)) * 3;
                for (int twice = 0; twice < 2; ++twice)
                    for (int c = 0; c < 3; ++c)
                        *out++ = kPalette[index][c];
            }
        }
    }
    Result out;
    out.value = std::move(pixels);
    return out;
}

} // namespace vx::imaging::detail
