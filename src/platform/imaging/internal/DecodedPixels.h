#pragma once

// Inside the imaging layer only: what our own decoders (Netpbm, ILBM, Koala) give back, with
// no library type in it, so the parsers can be fuzzed on their own.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vx::imaging::detail {

using Bytes = std::span<const unsigned char>;

// The picture size a header gives, before any pixel is read.
struct PictureSize {
    std::uint64_t width = 0;
    std::uint64_t height = 0;
};

struct DecodedPixels {
    enum class Sample { U8, U16, F32 };
    int width = 0;
    int height = 0;
    int bands = 0;                   // 1 grey, 3 colour, 4 colour and alpha
    Sample sample = Sample::U8;      // U16 spans the full 0..65535, F32 is linear light 0..1
    std::vector<unsigned char> data; // rows top to bottom, samples interleaved, native order
    std::size_t offset = 0;          // where the first sample is in data
};

// A decoder's answer: the pixels, or why there are none (a readable reason, no file name).
template <typename T> struct Decoded {
    T value{};
    std::string error;
    bool ok() const { return error.empty(); }
    static Decoded failed(std::string reason) {
        Decoded d;
        d.error = std::move(reason);
        return d;
    }
};

} // namespace vx::imaging::detail
