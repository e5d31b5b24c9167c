#include "support/TaggedPhoto.h"

#include "platform/imaging/internal/VipsStart.h"

#include <QFile>
#include <array>
#include <gtest/gtest.h>
#include <tiffio.h>
#include <vector>
#include <vips/vips8>

namespace vx::test {

namespace {

using Bytes = std::vector<unsigned char>;

std::string xmpPacket(const PhotoTags& tags) {
    if (tags.xmpDateCreated.empty() && tags.xmpCreateDate.empty())
        return {};
    // One property as an attribute, the other as an element: writers use both forms.
    std::string description = "<rdf:Description rdf:about=''"
                              " xmlns:photoshop='http://ns.adobe.com/photoshop/1.0/'"
                              " xmlns:xmp='http://ns.adobe.com/xap/1.0/'";
    if (!tags.xmpDateCreated.empty())
        description += " photoshop:DateCreated='" + tags.xmpDateCreated + "'";
    description += ">";
    if (!tags.xmpCreateDate.empty())
        description += "<xmp:CreateDate>" + tags.xmpCreateDate + "</xmp:CreateDate>";
    description += "</rdf:Description>";
    return "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?><x:xmpmeta xmlns:x='adobe:ns:meta/'>"
           "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>" +
           description + "</rdf:RDF></x:xmpmeta><?xpacket end='w'?>";
}

vips::VImage taggedImage(const PhotoTags& tags) {
    vips::VImage image =
        vips::VImage::black(24, 16, vips::VImage::option()->set("bands", 3))
            .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
    if (!tags.model.empty())
        image.set("exif-ifd0-Model", tags.model.c_str());
    if (!tags.dateTimeOriginal.empty())
        image.set("exif-ifd2-DateTimeOriginal", tags.dateTimeOriginal.c_str());
    if (!tags.createDate.empty())
        image.set("exif-ifd2-DateTimeDigitized", tags.createDate.c_str());
    const std::string xmp = xmpPacket(tags);
    if (!xmp.empty())
        vips_image_set_blob_copy(image.get_image(), VIPS_META_XMP_NAME, xmp.data(), xmp.size());
    return image;
}

// The EXIF block libvips builds for the tags, as a bare TIFF structure.
Bytes exifTiff(const PhotoTags& tags) {
    vips::VImage image = taggedImage(tags);
    void* jpeg = nullptr;
    size_t size = 0;
    image.write_to_buffer(".jpg", &jpeg, &size);
    const vips::VImage back = vips::VImage::new_from_buffer(jpeg, size, "");
    size_t length = 0;
    const auto* blob =
        static_cast<const unsigned char*>(back.get_blob(VIPS_META_EXIF_NAME, &length));
    Bytes tiff(blob + 6, blob + length); // after "Exif\0\0"
    g_free(jpeg);
    return tiff;
}

void putBigEndian(Bytes& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<unsigned char>(v >> shift));
}

std::uint32_t crc32(const unsigned char* data, std::size_t size) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

Bytes box(const char* type, const Bytes& payload) {
    Bytes out;
    putBigEndian(out, static_cast<std::uint32_t>(payload.size() + 8));
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

Bytes bufferOf(const vips::VImage& image, const char* suffix) {
    void* data = nullptr;
    size_t size = 0;
    image.write_to_buffer(suffix, &data, &size);
    Bytes bytes(static_cast<unsigned char*>(data), static_cast<unsigned char*>(data) + size);
    g_free(data);
    return bytes;
}

void writeFile(const QString& path, const Bytes& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
}

void writePng(const QString& path, const PhotoTags& tags) {
    Bytes png = bufferOf(taggedImage(tags), ".png");
    Bytes chunk;
    const Bytes tiff = exifTiff(tags);
    putBigEndian(chunk, static_cast<std::uint32_t>(tiff.size()));
    const char type[] = "eXIf";
    chunk.insert(chunk.end(), type, type + 4);
    chunk.insert(chunk.end(), tiff.begin(), tiff.end());
    putBigEndian(chunk, crc32(chunk.data() + 4, chunk.size() - 4));
    const std::size_t afterHeader = 8 + 25; // signature, IHDR
    png.insert(png.begin() + afterHeader, chunk.begin(), chunk.end());
    writeFile(path, png);
}

void writeJxl(const QString& path, const PhotoTags& tags) {
    const Bytes codestream = bufferOf(taggedImage(tags), ".jxl");
    Bytes file = {0, 0, 0, 0x0C, 'J', 'X', 'L', ' ', 0x0D, 0x0A, 0x87, 0x0A};
    const Bytes ftyp = box("ftyp", {'j', 'x', 'l', ' ', 0, 0, 0, 0, 'j', 'x', 'l', ' '});
    file.insert(file.end(), ftyp.begin(), ftyp.end());
    if (!tags.model.empty() || !tags.dateTimeOriginal.empty() || !tags.createDate.empty()) {
        Bytes exif = {0, 0, 0, 0}; // the TIFF header follows at once
        const Bytes tiff = exifTiff(tags);
        exif.insert(exif.end(), tiff.begin(), tiff.end());
        const Bytes b = box("Exif", exif);
        file.insert(file.end(), b.begin(), b.end());
    }
    const std::string xmp = xmpPacket(tags);
    if (!xmp.empty()) {
        const Bytes b = box("xml ", Bytes(xmp.begin(), xmp.end()));
        file.insert(file.end(), b.begin(), b.end());
    }
    const Bytes jxlc = box("jxlc", codestream);
    file.insert(file.end(), jxlc.begin(), jxlc.end());
    writeFile(path, file);
}

void writeTiff(const QString& path, const PhotoTags& tags) {
    TIFF* tif = TIFFOpen(QFile::encodeName(path).constData(), "w");
    ASSERT_NE(tif, nullptr);
    std::uint64_t exifOffset = 0;
    const bool exif = !tags.dateTimeOriginal.empty() || !tags.createDate.empty();
    if (exif) {
        // The EXIF directory first, so the picture's directory can point at it.
        TIFFCreateEXIFDirectory(tif);
        if (!tags.dateTimeOriginal.empty())
            TIFFSetField(tif, EXIFTAG_DATETIMEORIGINAL, tags.dateTimeOriginal.c_str());
        if (!tags.createDate.empty())
            TIFFSetField(tif, EXIFTAG_DATETIMEDIGITIZED, tags.createDate.c_str());
        ASSERT_TRUE(TIFFWriteCustomDirectory(tif, &exifOffset));
        TIFFCreateDirectory(tif);
    }
    constexpr int side = 8;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, side);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, side);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, side);
    if (!tags.model.empty())
        TIFFSetField(tif, TIFFTAG_MODEL, tags.model.c_str());
    const std::string xmp = xmpPacket(tags);
    if (!xmp.empty())
        TIFFSetField(tif, TIFFTAG_XMLPACKET, static_cast<std::uint32_t>(xmp.size()), xmp.data());
    if (exif)
        TIFFSetField(tif, TIFFTAG_EXIFIFD, exifOffset);
    std::array<unsigned char, side * 3> row{};
    row.fill(128);
    for (int y = 0; y < side; ++y)
        ASSERT_EQ(TIFFWriteScanline(tif, row.data(), y, 0), 1);
    TIFFClose(tif);
}

} // namespace

void writeTaggedPhoto(const QString& path, const PhotoTags& tags) {
    vx::imaging::detail::ensureVipsModules(); // the HEIF and JPEG XL savers
    const QString suffix = path.section(u'.', -1).toLower();
    if (suffix == QLatin1String("png"))
        writePng(path, tags);
    else if (suffix == QLatin1String("jxl"))
        writeJxl(path, tags);
    else if (suffix == QLatin1String("tif") || suffix == QLatin1String("dng"))
        writeTiff(path, tags);
    else
        taggedImage(tags).write_to_file(QFile::encodeName(path).constData());
}

} // namespace vx::test
