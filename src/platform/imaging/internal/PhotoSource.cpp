#include "platform/imaging/internal/PhotoSource.h"

#include "platform/imaging/internal/ImageAccess.h"
#include "platform/imaging/internal/SafeFile.h"
#include "platform/imaging/internal/SizeWarnings.h"
#include "platform/imaging/internal/VipsCall.h"
#include "platform/imaging/internal/VipsStart.h"

#include <fcntl.h>
#include <string_view>

namespace vx::imaging::detail {

// A libvips source reading our descriptor. libvips reads from its own duplicate, which
// outlives the load for lazily decoded images; dup() drops close-on-exec, so set it again
// lest a program the user starts later (e.g. to open the output folder) inherit the photo.
VipsSource* sourceFor(const SafeFile& file) {
    VipsSource* source = vips_source_new_from_descriptor(file.fd());
    if (source) {
        const int fd = VIPS_CONNECTION(source)->descriptor;
        if (fd >= 0 && fd != file.fd())
            ::fcntl(fd, F_SETFD, ::fcntl(fd, F_GETFD) | FD_CLOEXEC);
    }
    return source;
}

namespace {

struct SourceRef {
    VipsSource* source;
    ~SourceRef() {
        if (source)
            g_object_unref(source);
    }
};

constexpr char kJpegLoaderClass[] = "VipsForeignLoadJpegSource";

const NativeLoader* sniffNative(const SafeFile& file) {
    ensureVipsModules(); // the loaders of HEIF, JPEG XL and PDF come with them
    SourceRef ref{sourceFor(file)};
    if (!ref.source) {
        discardVipsText();
        return nullptr;
    }
    const NativeLoader* found = nullptr;
    if (const char* name = vips_foreign_find_load_source(ref.source))
        found = nativeLoaderByClass(name);
    if (!found) {
        // A loader we do not use may have won on priority (OpenSlide claims some TIFFs);
        // ask the permitted ones directly.
        for (const NativeLoader& loader : nativeLoaders()) {
            if (vips_source_rewind(ref.source) == 0 &&
                vips_foreign_is_a_source(loader.operation, ref.source)) {
                found = &loader;
                break;
            }
        }
    }
    // The probes that said no leave texts behind.
    discardVipsText();
    return found;
}

// Runs a loader outside libvips' operation cache: a cached result could be handed back for
// a later file that reuses the same descriptor name, and the cache would keep files open.
template <typename SetArgs>
Result<vips::VImage> runUncached(const std::string& path, const char* operation, SetArgs setArgs) {
    VipsOperation* op = vips_operation_new(operation);
    if (!op)
        return vipsFailure(path, "read header");
    setArgs(VIPS_OBJECT(op));
    if (vips_object_build(VIPS_OBJECT(op)) != 0) {
        vips_object_unref_outputs(VIPS_OBJECT(op));
        g_object_unref(op);
        return vipsFailure(path, "read header");
    }
    VipsImage* out = nullptr;
    g_object_get(op, "out", &out, nullptr);
    vips_object_unref_outputs(VIPS_OBJECT(op));
    g_object_unref(op);
    if (!out)
        return vipsFailure(path, "read header");
    return vips::VImage(out);
}

// A loader that only warned about the picture's size has read no size to trust: that fails.
template <typename SetArgs>
Result<vips::VImage> runLoader(const std::string& path, const char* operation, SetArgs setArgs) {
    SizeWarnings warnings;
    Result<vips::VImage> image = runUncached(path, operation, setArgs);
    if (image && !warnings.first().empty())
        return loadFailure(path, "size check",
                           "the decoder warned about the picture's size (" + warnings.first() +
                               ")");
    return image;
}

} // namespace

int orientationOf(const vips::VImage& image) {
    VipsImage* raw = image.get_image();
    int orientation = 0;
    if (!vips_image_get_typeof(raw, VIPS_META_ORIENTATION) ||
        vips_image_get_int(raw, VIPS_META_ORIENTATION, &orientation) != 0) {
        discardVipsText();
        return 0;
    }
    return orientation;
}

namespace {

// libvips' field of the EXIF block's orientation entry. Turning a picture drops it, so that
// savers write the entry from the picture's orientation alone.
constexpr char kOrientationField[] = "exif-ifd0-Orientation";

// Turns a photo with an EXIF orientation upright and resets the tag to 1. Rotating needs the
// whole picture, so a sequential image is decoded into memory first. A photo that is upright
// already keeps its picture, without the field above, as turning would leave it: the picture
// is the loader's own (see finishLoad).
vips::VImage upright(vips::VImage image, bool decoded) {
    const int orientation = orientationOf(image);
    if (orientation == 0)
        return image;
    if (orientation == 1) {
        vips_image_remove(image.get_image(), kOrientationField);
        return image;
    }
    if (!decoded)
        image = image.copy_memory();
    // Record "upright" rather than dropping the tag, so savers also rewrite the copy of it
    // in the EXIF block instead of carrying the old turn into the output.
    vips::VImage turned = headerCopy(image.autorot());
    turned.set(VIPS_META_ORIENTATION, 1);
    return turned;
}

// A picture this small is computed by one of libvips' threads: handing its few strips between
// threads costs more locking than it saves, and a batch keeps every core busy with photos of
// its own. Larger pictures are split among the threads as usual.
constexpr std::uint64_t kOneThreadPixels = 1ull << 20;

void oneThreadWhenSmall(vips::VImage& image) {
    if (std::uint64_t(image.width()) * std::uint64_t(image.height()) <= kOneThreadPixels)
        vips_image_set_int(image.get_image(), VIPS_META_CONCURRENCY, 1);
}

} // namespace

Result<vips::VImage> finishLoad(const std::string& path, vips::VImage header, bool decodeNow,
                                std::uint64_t pixelLimit) {
    if (Status size = checkSize(path, std::uint64_t(header.width()), std::uint64_t(header.height()),
                                pixelLimit);
        !size)
        return size;
    try {
        oneThreadWhenSmall(header); // every image made from it inherits the setting
        // Decoded into a picture of its own, or the one it holds already (see copy_memory).
        return upright(decodeNow ? header.copy_memory() : header, decodeNow);
    } catch (const vips::VError& e) {
        return vipsFailure(path, "decode", e.what());
    }
}

Status vipsFailure(const std::string& path, const std::string& step, const char* what) {
    return loadFailure(path, step, vipsReason(what, "unknown error"));
}

Status checkSize(const std::string& path, std::uint64_t width, std::uint64_t height,
                 std::uint64_t limit) {
    if (width == 0 || height == 0)
        return loadFailure(path, "size check", "the header gives no picture size");
    if (width * height > limit)
        return loadFailure(path, "size check",
                           std::to_string(width) + " x " + std::to_string(height) +
                               " pixels is over the limit of " + std::to_string(limit) + " pixels");
    return {};
}

const char* formatName(const Decoder& decoder) {
    switch (decoder.kind) {
    case DecoderKind::Native:
        return decoder.native->format;
    case DecoderKind::OpenExr:
        return "exr";
    case DecoderKind::Magick:
        return "magick";
    case DecoderKind::Raw:
        return "raw";
    case DecoderKind::Own:
        return decoder.own->format;
    }
    return "";
}

Result<Decoder> identify(const SafeFile& file, bool considerRaw) {
    // Our own decoders first: libvips would claim Netpbm files and read some of them wrong.
    {
        const auto head = file.head(kOwnHeaderBytes);
        if (const OwnDecoder* own = ownDecoderFor(head, lowerExtension(file.path()), file))
            return Decoder{DecoderKind::Own, nullptr, nullptr, own};
        // A JPEG's start of image: no other loader of libvips takes a file that begins so, and
        // asking each of them costs a batch of small photos more than reading a header.
        if (head.size() >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF) {
            ensureVipsModules();
            if (const NativeLoader* jpeg = nativeLoaderByClass(kJpegLoaderClass))
                return Decoder{DecoderKind::Native, jpeg, nullptr};
        }
    }
    if (const NativeLoader* native = sniffNative(file))
        return Decoder{DecoderKind::Native, native, nullptr};
    const auto head = file.head(16);
    if (isOpenExr(head.data(), head.size()))
        return Decoder{DecoderKind::OpenExr, nullptr, nullptr};
    if (const char* coder = magickCoderForContent(head.data(), head.size()))
        return Decoder{DecoderKind::Magick, nullptr, coder};
    const std::string ext = lowerExtension(file.path());
    if (considerRaw && isRawExtension(ext))
        return Decoder{DecoderKind::Raw, nullptr, nullptr};
    if (const char* coder = magickCoderForExtension(ext))
        return Decoder{DecoderKind::Magick, nullptr, coder};
    if (const char* reason = missingDecoderReason(ext))
        return loadFailure(file.path(), "identify", reason);
    return loadFailure(file.path(), "identify", "not a photo format this program can read");
}

Result<vips::VImage> openNativeHeader(const std::string& path, VipsSource* source,
                                      const NativeLoader& loader, int pageIndex, double pdfDpi,
                                      int pages, int shrink) {
    SourceRef ref{source};
    if (!ref.source)
        return vipsFailure(path, "open");
    return runLoader(path, loader.operation, [&](VipsObject* op) {
        vips_object_set(op, "source", ref.source, "access", VIPS_ACCESS_SEQUENTIAL, "fail_on",
                        VIPS_FAIL_ON_TRUNCATED, nullptr);
        if (shrink > 1)
            vips_object_set(op, "shrink", shrink, nullptr);
        if (loader.paged)
            vips_object_set(op, "page", pageIndex, "n", pages, nullptr);
        if (std::string_view(loader.format) == "pdf")
            vips_object_set(op, "dpi", pdfDpi, nullptr);
    });
}

Result<vips::VImage> openHeader(const SafeFile& file, const Decoder& decoder, int page,
                                double pdfDpi) {
    const int pageIndex = page - 1;
    switch (decoder.kind) {
    case DecoderKind::Native:
        return openNativeHeader(file.path(), sourceFor(file), *decoder.native, pageIndex, pdfDpi);
    case DecoderKind::OpenExr: {
        const std::string name = file.descriptorPath();
        return runLoader(file.path(), "openexrload", [&](VipsObject* op) {
            vips_object_set(op, "filename", name.c_str(), "fail_on", VIPS_FAIL_ON_TRUNCATED,
                            nullptr);
        });
    }
    case DecoderKind::Magick: {
        // The coder is named in front of the descriptor's name, so ImageMagick neither
        // guesses the format from the content nor sees the user's file name.
        const std::string name = std::string(decoder.magickCoder) + ":" + file.descriptorPath();
        ensureVipsModules();
        return runLoader(file.path(), "magickload", [&](VipsObject* op) {
            vips_object_set(op, "filename", name.c_str(), "page", pageIndex, "fail_on",
                            VIPS_FAIL_ON_TRUNCATED, nullptr);
        });
    }
    case DecoderKind::Raw:
    case DecoderKind::Own:
        break;
    }
    return loadFailure(file.path(), "read header", "no libvips loader for this format");
}

int pagesOf(const vips::VImage& header, const Decoder& decoder) {
    if (decoder.kind != DecoderKind::Native || !decoder.native->paged)
        return 1;
    VipsImage* image = header.get_image();
    int pages = 1;
    if (vips_image_get_typeof(image, "n-pages") &&
        vips_image_get_int(image, "n-pages", &pages) == 0)
        return pages > 0 ? pages : 1;
    discardVipsText();
    return 1;
}

} // namespace vx::imaging::detail
