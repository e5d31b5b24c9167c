#include "platform/imaging/internal/ExifBlock.h"

#include <cstdlib>
#include <cstring>
#include <libexif/exif-data.h>
#include <memory>

namespace vx::imaging::detail {

namespace {

struct ExifDataUnref {
    void operator()(ExifData* data) const { exif_data_unref(data); }
};
using ExifPtr = std::unique_ptr<ExifData, ExifDataUnref>;

std::size_t tagCount(const ExifData* data) {
    std::size_t count = 0;
    for (const ExifContent* ifd : data->ifd)
        count += ifd ? ifd->count : 0;
    return count;
}

void clearDirectory(ExifContent* ifd) {
    while (ifd && ifd->count > 0)
        exif_content_remove_entry(ifd, ifd->entries[ifd->count - 1]);
}

void setNumber(ExifData* data, ExifIfd ifd, ExifTag tag, unsigned value) {
    ExifEntry* entry = exif_content_get_entry(data->ifd[ifd], tag);
    if (!entry || entry->components < 1 || !entry->data)
        return;
    const ExifByteOrder order = exif_data_get_byte_order(data);
    if (entry->format == EXIF_FORMAT_SHORT && entry->size >= 2)
        exif_set_short(entry->data, order, ExifShort(value));
    else if (entry->format == EXIF_FORMAT_LONG && entry->size >= 4)
        exif_set_long(entry->data, order, ExifLong(value));
}

// A new ASCII entry, allocated as libexif's own entries are (its default allocator).
void setText(ExifData* data, ExifIfd ifd, ExifTag tag, const char* text) {
    if (ExifEntry* old = exif_content_get_entry(data->ifd[ifd], tag))
        exif_content_remove_entry(data->ifd[ifd], old);
    ExifMem* mem = exif_mem_new_default();
    ExifEntry* entry = exif_entry_new_mem(mem);
    const std::size_t size = std::strlen(text) + 1;
    entry->data = static_cast<unsigned char*>(exif_mem_alloc(mem, ExifLong(size)));
    if (entry->data) {
        std::memcpy(entry->data, text, size);
        entry->tag = tag;
        entry->format = EXIF_FORMAT_ASCII;
        entry->components = size;
        entry->size = static_cast<unsigned int>(size);
        exif_content_add_entry(data->ifd[ifd], entry);
    }
    exif_entry_unref(entry);
    exif_mem_unref(mem);
}

} // namespace

std::optional<std::string> editedExif(std::string_view block, const ExifEdit& edit) {
    ExifPtr data(exif_data_new());
    if (!data)
        return std::nullopt;
    // As read: without the required tags libexif would add, an unreadable block has no tag.
    exif_data_unset_option(data.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    exif_data_load_data(data.get(), reinterpret_cast<const unsigned char*>(block.data()),
                        static_cast<unsigned int>(block.size()));
    if (tagCount(data.get()) == 0)
        return std::nullopt;

    if (edit.dropLocation)
        clearDirectory(data->ifd[EXIF_IFD_GPS]);
    // The thumbnail shows the source, before any crop or filter.
    clearDirectory(data->ifd[EXIF_IFD_1]);
    if (data->data) {
        std::free(data->data); // libexif's default allocator is malloc's
        data->data = nullptr;
        data->size = 0;
    }
    setNumber(data.get(), EXIF_IFD_0, EXIF_TAG_ORIENTATION, 1);
    if (edit.width > 0 && edit.height > 0) {
        setNumber(data.get(), EXIF_IFD_EXIF, EXIF_TAG_PIXEL_X_DIMENSION, unsigned(edit.width));
        setNumber(data.get(), EXIF_IFD_EXIF, EXIF_TAG_PIXEL_Y_DIMENSION, unsigned(edit.height));
    }
    if (edit.software)
        setText(data.get(), EXIF_IFD_0, EXIF_TAG_SOFTWARE, edit.software);

    unsigned char* saved = nullptr;
    unsigned int size = 0;
    exif_data_save_data(data.get(), &saved, &size);
    if (!saved || size == 0) {
        std::free(saved);
        return std::nullopt;
    }
    std::string out(reinterpret_cast<const char*>(saved), size);
    std::free(saved);
    return out;
}

} // namespace vx::imaging::detail
