#include "platform/imaging/internal/TiffMetadata.h"

#include "platform/imaging/internal/WriteSupport.h"

#include <algorithm>
#include <cstring>
#include <libexif/exif-data.h>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vx::imaging::detail {

namespace {

// The text tags of IFD 0 that a TIFF's own directory defines with the same numbers.
constexpr ExifTag kDescriptiveTags[] = {
    EXIF_TAG_IMAGE_DESCRIPTION, EXIF_TAG_MAKE,   EXIF_TAG_MODEL,     EXIF_TAG_SOFTWARE,
    EXIF_TAG_DATE_TIME,         EXIF_TAG_ARTIST, EXIF_TAG_COPYRIGHT,
};

struct ExifDataUnref {
    void operator()(ExifData* data) const { exif_data_unref(data); }
};
using ExifPtr = std::unique_ptr<ExifData, ExifDataUnref>;

// The block as libexif reads it, without the tags it would add of its own.
ExifPtr parsed(std::string_view block) {
    ExifPtr data(exif_data_new());
    if (!data)
        return data;
    exif_data_unset_option(data.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    exif_data_load_data(data.get(), reinterpret_cast<const unsigned char*>(block.data()),
                        static_cast<unsigned int>(block.size()));
    return data;
}

// Component i of a numeric entry, or nothing for a format that is not a number.
std::optional<double> component(const ExifEntry* e, unsigned long i, ExifByteOrder order) {
    const std::size_t unit = exif_format_get_size(e->format);
    if (unit == 0 || (i + 1) * unit > e->size)
        return std::nullopt;
    const unsigned char* at = e->data + i * unit;
    switch (e->format) {
    case EXIF_FORMAT_BYTE:
    case EXIF_FORMAT_UNDEFINED:
        return *at;
    case EXIF_FORMAT_SBYTE:
        return static_cast<signed char>(*at);
    case EXIF_FORMAT_SHORT:
        return exif_get_short(at, order);
    case EXIF_FORMAT_SSHORT:
        return exif_get_sshort(at, order);
    case EXIF_FORMAT_LONG:
        return exif_get_long(at, order);
    case EXIF_FORMAT_SLONG:
        return exif_get_slong(at, order);
    case EXIF_FORMAT_RATIONAL: {
        const ExifRational r = exif_get_rational(at, order);
        return r.denominator ? double(r.numerator) / r.denominator : 0.0;
    }
    case EXIF_FORMAT_SRATIONAL: {
        const ExifSRational r = exif_get_srational(at, order);
        return r.denominator ? double(r.numerator) / r.denominator : 0.0;
    }
    default:
        return std::nullopt;
    }
}

bool fractional(TIFFDataType type) {
    return type == TIFF_RATIONAL || type == TIFF_SRATIONAL || type == TIFF_FLOAT ||
           type == TIFF_DOUBLE;
}

// A whole number for a value read from the block, clamped (a value out of a type's range, or
// a block whose format differs from libtiff's field, must not convert out of range).
std::int64_t whole(double v) {
    if (!(v == v))
        return 0;
    return static_cast<std::int64_t>(std::clamp(v, -9.0e18, 9.0e18));
}

// The values laid out as libtiff takes the field's values (setget size bytes each).
template <typename T> void put(std::vector<unsigned char>& out, T value) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
    out.insert(out.end(), bytes, bytes + sizeof value);
}

// Copies one entry into the custom directory being built; false when libtiff does not take it.
bool copyEntry(TIFF* tif, const ExifEntry* e, ExifByteOrder order) {
    const TIFFField* field = TIFFFieldWithTag(tif, e->tag);
    if (!field || !e->data || e->components == 0 || e->tag == EXIF_TAG_MAKER_NOTE)
        return false;
    const TIFFDataType type = TIFFFieldDataType(field);
    if (e->format == EXIF_FORMAT_ASCII) {
        if (type != TIFF_ASCII)
            return false;
        const std::string text(reinterpret_cast<const char*>(e->data),
                               strnlen(reinterpret_cast<const char*>(e->data), e->size));
        return TIFFSetField(tif, e->tag, text.c_str()) == 1;
    }
    const int size = TIFFFieldSetGetSize(field);
    std::vector<unsigned char> values;
    for (unsigned long i = 0; i < e->components; ++i) {
        const std::optional<double> v = component(e, i, order);
        if (!v)
            return false;
        if (size == 1)
            put(values, static_cast<std::uint8_t>(whole(*v)));
        else if (size == 2)
            put(values, static_cast<std::uint16_t>(whole(*v)));
        else if (size == 4 && fractional(type))
            put(values, static_cast<float>(*v));
        else if (size == 4)
            put(values, static_cast<std::uint32_t>(whole(*v)));
        else if (size == 8 && fractional(type))
            put(values, *v);
        else if (size == 8)
            put(values, static_cast<std::uint64_t>(whole(*v)));
        else
            return false;
    }
    const unsigned long n = e->components;
    if (TIFFFieldPassCount(field)) {
        if (TIFFFieldSetGetCountSize(field) == 4)
            return TIFFSetField(tif, e->tag, static_cast<std::uint32_t>(n), values.data()) == 1;
        return TIFFSetField(tif, e->tag, static_cast<int>(n), values.data()) == 1;
    }
    const int count = TIFFFieldWriteCount(field);
    if (count > 1)
        return n == unsigned(count) && TIFFSetField(tif, e->tag, values.data()) == 1;
    // One value, passed as C passes it through "...".
    const double v = *component(e, 0, order);
    if (size == 4 && fractional(type))
        return TIFFSetField(tif, e->tag, v) == 1;
    if (size == 8 && fractional(type))
        return TIFFSetField(tif, e->tag, v) == 1;
    if (size == 8)
        return TIFFSetField(tif, e->tag, static_cast<std::uint64_t>(whole(v))) == 1;
    if (size == 4)
        return TIFFSetField(tif, e->tag, static_cast<std::uint32_t>(whole(v))) == 1;
    return TIFFSetField(tif, e->tag, static_cast<int>(static_cast<std::uint16_t>(whole(v)))) == 1;
}

// Writes one directory of the block as a custom directory of the file; its offset, or 0.
std::uint64_t writeDirectory(TIFF* tif, ExifData* data, ExifIfd ifd) {
    const ExifContent* content = data->ifd[ifd];
    if (!content || content->count == 0)
        return 0;
    const int created =
        ifd == EXIF_IFD_GPS ? TIFFCreateGPSDirectory(tif) : TIFFCreateEXIFDirectory(tif);
    if (created != 0)
        return 0;
    const ExifByteOrder order = exif_data_get_byte_order(data);
    int copied = 0;
    for (unsigned int i = 0; i < content->count; ++i)
        copied += copyEntry(tif, content->entries[i], order) ? 1 : 0;
    std::uint64_t offset = 0;
    if (copied == 0 || !TIFFWriteCustomDirectory(tif, &offset))
        offset = 0;
    return offset;
}

void setDescriptiveTags(TIFF* tif, std::string_view block) {
    const ExifPtr data = parsed(block);
    if (!data)
        return;
    // The pixels were turned upright when they were read.
    TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    for (const ExifTag tag : kDescriptiveTags) {
        const ExifEntry* entry = exif_content_get_entry(data.get()->ifd[EXIF_IFD_0], tag);
        if (!entry || entry->format != EXIF_FORMAT_ASCII || !entry->data || entry->size == 0)
            continue;
        // Up to the first NUL: the stored text may lack its terminator.
        const std::string text(reinterpret_cast<const char*>(entry->data),
                               strnlen(reinterpret_cast<const char*>(entry->data), entry->size));
        if (!text.empty())
            TIFFSetField(tif, uint32_t(tag), text.c_str());
    }
}

} // namespace

ExifDirectories writeExifDirectories(TIFF* tif, const vips::VImage& image) {
    ExifDirectories written;
    const std::string_view block = metadataBlob(image, VIPS_META_EXIF_NAME);
    if (block.empty())
        return written;
    const ExifPtr data = parsed(block);
    if (!data)
        return written;
    written.exif = writeDirectory(tif, data.get(), EXIF_IFD_EXIF);
    written.gps = writeDirectory(tif, data.get(), EXIF_IFD_GPS);
    if (written.exif || written.gps)
        TIFFCreateDirectory(tif);
    return written;
}

void setMetadataTags(TIFF* tif, const vips::VImage& image, PixelDepth depth,
                     const ExifDirectories& directories) {
    if (directories.exif)
        TIFFSetField(tif, TIFFTAG_EXIFIFD, directories.exif);
    if (directories.gps)
        TIFFSetField(tif, TIFFTAG_GPSIFD, directories.gps);
    const bool colour = depth == PixelDepth::Rgb24 || depth == PixelDepth::Argb32;
    if (const std::string_view icc = metadataBlob(image, VIPS_META_ICC_NAME);
        colour && !icc.empty())
        TIFFSetField(tif, TIFFTAG_ICCPROFILE, uint32_t(icc.size()), icc.data());
    if (const std::string_view xmp = metadataBlob(image, VIPS_META_XMP_NAME); !xmp.empty())
        TIFFSetField(tif, TIFFTAG_XMLPACKET, uint32_t(xmp.size()), xmp.data());
    std::string_view iptc = metadataBlob(image, VIPS_META_IPTC_NAME);
    // A JPEG's record comes inside Photoshop's resource block, which TIFF keeps in a tag of
    // its own.
    constexpr std::string_view photoshop("Photoshop 3.0\0", 14);
    if (iptc.substr(0, photoshop.size()) == photoshop) {
        const std::string_view resources = iptc.substr(photoshop.size());
        TIFFSetField(tif, TIFFTAG_PHOTOSHOP, uint32_t(resources.size()), resources.data());
        iptc = {};
    }
    if (!iptc.empty()) {
        // Padded to whole 32-bit words, which the tag counts in when libtiff defines it as
        // LONG (as Photoshop writes it).
        std::vector<uint32_t> words((iptc.size() + 3) / 4, 0);
        std::memcpy(words.data(), iptc.data(), iptc.size());
        const TIFFField* field = TIFFFieldWithTag(tif, TIFFTAG_RICHTIFFIPTC);
        const bool inWords = field && TIFFFieldDataType(field) == TIFF_LONG;
        TIFFSetField(tif, TIFFTAG_RICHTIFFIPTC, uint32_t(inWords ? words.size() : words.size() * 4),
                     words.data());
    }
    if (const std::string_view exif = metadataBlob(image, VIPS_META_EXIF_NAME); !exif.empty())
        setDescriptiveTags(tif, exif);
}

} // namespace vx::imaging::detail
