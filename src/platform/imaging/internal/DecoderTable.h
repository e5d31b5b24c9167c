#pragma once

// Inside the imaging layer only: which decoder reads which photo.

#include <string>
#include <vector>

namespace vx::imaging::detail {

// One of libvips' own loaders that may read photos (each takes a VipsSource).
struct NativeLoader {
    const char* className; // as vips_foreign_find_load_source names it
    const char* operation; // the operation to run
    const char* format;    // short name reported to callers
    bool paged;            // has pages: TIFF pages, GIF frames, PDF pages
};

// The libvips loaders we let read untrusted photos; anything else (SVG, vips' own format,
// CSV, matrix, FITS, OpenSlide ...) is refused even when it recognises the content.
const std::vector<NativeLoader>& nativeLoaders();
const NativeLoader* nativeLoaderByClass(const std::string& className);

// The lower-case extension of a path with its dot (".jpg"), or "" when there is none.
std::string lowerExtension(const std::string& path);

// What the extension's row in the input format table says (see InputFormats.h): whether it is a
// camera raw's (".hdr" is, for Leaf, but is Radiance HDR when the content says so), the
// ImageMagick coder it goes to, or why no decoder here reads it.
bool isRawExtension(const std::string& ext);
const char* magickCoderForExtension(const std::string& ext);
const char* missingDecoderReason(const std::string& ext);

// The ImageMagick coder whose signature starts these bytes, or nullptr.
const char* magickCoderForContent(const unsigned char* bytes, std::size_t size);

// True when the bytes start an OpenEXR file.
bool isOpenExr(const unsigned char* bytes, std::size_t size);

} // namespace vx::imaging::detail
