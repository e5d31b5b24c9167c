// A photo's size and orientation decide the scale it is decoded at and what the batch expects
// it to take in memory. libvips' header read gives both, but builds a loader and parses the whole
// EXIF block for them; libjpeg-turbo reads the markers up to the frame header, and only the
// first directory's Orientation entry is looked up in the EXIF block.

#include "platform/imaging/internal/JpegHeader.h"

#include "platform/imaging/internal/JpegErrorTrap.h"
#include "platform/imaging/internal/SafeFile.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <unistd.h>

namespace vx::imaging::detail {

namespace {

constexpr std::size_t kChunk = 16 * 1024;
constexpr unsigned kOrientationTag = 0x0112;
constexpr unsigned kShortType = 3;

// Reads the open file from its start in chunks through pread (the descriptor's offset is
// shared with whoever else reads it).
struct FileSource {
    jpeg_source_mgr pub;
    int fd;
    off_t at;
    JOCTET buffer[kChunk];
};

void initSource(j_decompress_ptr) {}

boolean fillInput(j_decompress_ptr cinfo) {
    auto* src = reinterpret_cast<FileSource*>(cinfo->src);
    const ssize_t n = ::pread(src->fd, src->buffer, kChunk, src->at);
    if (n <= 0) {
        // The end of the data: libjpeg's own way of ending a short stream.
        src->buffer[0] = 0xFF;
        src->buffer[1] = JPEG_EOI;
        src->pub.bytes_in_buffer = 2;
    } else {
        src->at += n;
        src->pub.bytes_in_buffer = std::size_t(n);
    }
    src->pub.next_input_byte = src->buffer;
    return TRUE;
}

void skipInput(j_decompress_ptr cinfo, long count) {
    auto* src = reinterpret_cast<FileSource*>(cinfo->src);
    if (count <= 0)
        return;
    if (std::size_t(count) <= src->pub.bytes_in_buffer) {
        src->pub.next_input_byte += count;
        src->pub.bytes_in_buffer -= std::size_t(count);
        return;
    }
    src->at += off_t(std::size_t(count) - src->pub.bytes_in_buffer);
    src->pub.bytes_in_buffer = 0;
}

void termSource(j_decompress_ptr) {}

// Only plain data lives in this frame: libjpeg leaves it by longjmp on an error.
bool readMarkers(FileSource& source, JpegHeader& header) {
    jpeg_decompress_struct cinfo{};
    JpegErrorTrap error{};
    cinfo.err = error.manager();
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    cinfo.src = &source.pub;
    jpeg_save_markers(&cinfo, JPEG_APP0 + 1, 0xFFFF);
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    header.width = int(cinfo.image_width);
    header.height = int(cinfo.image_height);
    // libvips reads the first EXIF block.
    for (jpeg_saved_marker_ptr m = cinfo.marker_list; m; m = m->next)
        if (m->marker == JPEG_APP0 + 1 && m->data_length >= 6 &&
            std::equal(m->data, m->data + 6, "Exif\0\0")) {
            header.orientation = exifOrientation(m->data, m->data_length);
            break;
        }
    jpeg_destroy_decompress(&cinfo);
    return true;
}

unsigned readUnsigned(const unsigned char* p, int bytes, bool bigEndian) {
    unsigned v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= unsigned(p[bigEndian ? i : bytes - 1 - i]) << (8 * (bytes - 1 - i));
    return v;
}

} // namespace

int exifOrientation(const unsigned char* block, std::size_t size) {
    if (size < 6 + 8)
        return 0;
    const unsigned char* tiff = block + 6;
    const std::size_t length = size - 6;
    bool big = false;
    if (tiff[0] == 'M' && tiff[1] == 'M')
        big = true;
    else if (!(tiff[0] == 'I' && tiff[1] == 'I'))
        return 0;
    if (readUnsigned(tiff + 2, 2, big) != 42)
        return 0;
    const std::size_t ifd = readUnsigned(tiff + 4, 4, big);
    if (ifd > length || length - ifd < 2)
        return 0;
    const std::size_t count = readUnsigned(tiff + ifd, 2, big);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t entry = ifd + 2 + 12 * i;
        if (entry > length || length - entry < 12)
            return 0;
        if (readUnsigned(tiff + entry, 2, big) != kOrientationTag)
            continue;
        if (readUnsigned(tiff + entry + 2, 2, big) != kShortType ||
            readUnsigned(tiff + entry + 4, 4, big) < 1)
            return 0;
        const unsigned value = readUnsigned(tiff + entry + 8, 2, big);
        return value >= 1 && value <= 8 ? int(value) : 0;
    }
    return 0;
}

std::optional<JpegHeader> readJpegHeader(const SafeFile& file) {
    auto source = std::make_unique<FileSource>();
    source->pub.init_source = initSource;
    source->pub.fill_input_buffer = fillInput;
    source->pub.skip_input_data = skipInput;
    source->pub.resync_to_restart = jpeg_resync_to_restart;
    source->pub.term_source = termSource;
    source->pub.bytes_in_buffer = 0;
    source->pub.next_input_byte = nullptr;
    source->fd = file.fd();
    source->at = 0;
    JpegHeader header;
    if (!readMarkers(*source, header) || header.width < 1 || header.height < 1)
        return std::nullopt;
    return header;
}

} // namespace vx::imaging::detail
