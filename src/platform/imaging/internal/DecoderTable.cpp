#include "platform/imaging/internal/DecoderTable.h"

#include "platform/imaging/InputFormats.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace vx::imaging::detail {

const std::vector<NativeLoader>& nativeLoaders() {
    static const std::vector<NativeLoader> loaders = {
        {"VipsForeignLoadJpegSource", "jpegload_source", "jpeg", false},
        {"VipsForeignLoadPngSource", "pngload_source", "png", false},
        {"VipsForeignLoadTiffSource", "tiffload_source", "tiff", true},
        {"VipsForeignLoadNsgifSource", "gifload_source", "gif", true},
        {"VipsForeignLoadPdfSource", "pdfload_source", "pdf", true},
        {"VipsForeignLoadWebpSource", "webpload_source", "webp", false},
        {"VipsForeignLoadHeifSource", "heifload_source", "heif", false},
        {"VipsForeignLoadJxlSource", "jxlload_source", "jxl", false},
        {"VipsForeignLoadJp2kSource", "jp2kload_source", "jp2k", false},
        {"VipsForeignLoadPpmSource", "ppmload_source", "pnm", false},
        {"VipsForeignLoadRadSource", "radload_source", "hdr", false},
    };
    return loaders;
}

const NativeLoader* nativeLoaderByClass(const std::string& className) {
    for (const NativeLoader& loader : nativeLoaders()) {
        if (className == loader.className)
            return &loader;
    }
    return nullptr;
}

std::string lowerExtension(const std::string& path) {
    const auto slash = path.find_last_of('/');
    const auto dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    std::string ext = path.substr(dot);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

namespace {

// The decoder the extension names when it is the given one, else nullptr.
const InputExtension* extensionWith(const std::string& ext, ExtensionDecoder decoder) {
    const InputExtension* row = inputExtension(ext);
    return row && row->decoder == decoder ? row : nullptr;
}

} // namespace

bool isRawExtension(const std::string& ext) {
    return extensionWith(ext, ExtensionDecoder::Raw) != nullptr;
}

const char* magickCoderForExtension(const std::string& ext) {
    const InputExtension* row = extensionWith(ext, ExtensionDecoder::Magick);
    return row ? row->detail : nullptr;
}

const char* missingDecoderReason(const std::string& ext) {
    const InputExtension* row = extensionWith(ext, ExtensionDecoder::Refused);
    return row ? row->detail : nullptr;
}

const char* magickCoderForContent(const unsigned char* bytes, std::size_t size) {
    struct Signature {
        std::string_view magic;
        const char* coder;
    };
    static const Signature signatures[] = {
        {std::string_view("BM", 2), "BMP"},
        {std::string_view("8BPS", 4), "PSD"},
        {std::string_view("\x01\xda", 2), "SGI"},
        {std::string_view("\x59\xa6\x6a\x95", 4), "SUN"},
        {std::string_view("DDS ", 4), "DDS"},
        {std::string_view("/* XPM */", 9), "XPM"},
        {std::string_view("\x8aMNG\r\n\x1a\n", 8), "MNG"},
        {std::string_view("\x8bJNG\r\n\x1a\n", 8), "JNG"},
        {std::string_view("\xd7\xcd\xc6\x9a", 4), "WMF"},
    };
    for (const Signature& s : signatures) {
        if (size >= s.magic.size() && std::memcmp(bytes, s.magic.data(), s.magic.size()) == 0)
            return s.coder;
    }
    return nullptr;
}

bool isOpenExr(const unsigned char* bytes, std::size_t size) {
    return size >= 4 && bytes[0] == 0x76 && bytes[1] == 0x2f && bytes[2] == 0x31 &&
           bytes[3] == 0x01;
}

} // namespace vx::imaging::detail
