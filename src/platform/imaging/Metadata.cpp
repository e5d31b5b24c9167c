/*
 * Makes an output's metadata match the chosen MetadataChoice. RemoveAll converts colours to sRGB
 * and hands the image to clearMetadata. The keeping choices edit the libvips picture in place.
 * metadataForOutput takes one snapshot of the field names, then keepExif and keepXmp each rewrite
 * their blob with the output's size and the location choice. A blob that cannot be edited is
 * removed, and a warning line is added.
 */
#include "platform/imaging/Metadata.h"

#include "platform/imaging/Colour.h"
#include "platform/imaging/Conversion.h"
#include "platform/imaging/internal/ExifBlock.h"
#include "platform/imaging/internal/ImageAccess.h"
#include "platform/imaging/internal/VipsCall.h"
#include "platform/imaging/internal/VipsStart.h"
#include "platform/imaging/internal/XmpPacket.h"

#include <string_view>

namespace vx::imaging {

using detail::ImageAccess;

namespace {

// substr clamps to the text's length, so a prefix longer than the text compares unequal: "exif"
// against "exif-" gives false.
bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// The array is newly allocated for the caller, so the names are copied into owned strings before
// g_strfreev frees it.
std::vector<std::string> fieldNames(VipsImage* image) {
    std::vector<std::string> names;
    gchar** fields = vips_image_get_fields(image);
    for (gchar** f = fields; f && *f; ++f)
        names.emplace_back(*f);
    g_strfreev(fields);
    return names;
}

// The view points into the blob the image itself holds. It must be used before that field is
// replaced or removed. A missing or non-blob field gives an empty view, which callers treat as "no
// block".
std::string_view blobOf(VipsImage* image, const char* field) {
    const void* data = nullptr;
    size_t size = 0;
    if (!vips_image_get_typeof(image, field) ||
        vips_image_get_blob(image, field, &data, &size) != 0)
        return {};
    return {static_cast<const char*>(data), size};
}

// libvips rebuilds the EXIF block it writes from the block and its own "exif-ifdN-Tag" fields:
// a field without a tag adds the tag, a tag without a field is dropped. So the fields follow
// every edit of the block.
void removeFields(VipsImage* image, const std::vector<std::string>& names,
                  std::string_view prefix) {
    // names is a snapshot taken before any removal, so a name that is already gone may be tried
    // again.
    for (const std::string& name : names) {
        if (startsWith(name, prefix))
            vips_image_remove(image, name.c_str());
    }
}

// The block edit runs only when the photo has an EXIF block. The steps after it run either way, so
// even an output without a block gets the software field and an upright orientation, and never a
// thumbnail.
void keepExif(VipsImage* image, const std::vector<std::string>& names, bool dropLocation,
              std::vector<std::string>* warnings) {
    const std::string_view block = blobOf(image, VIPS_META_EXIF_NAME);
    if (!block.empty()) {
        detail::ExifEdit edit;
        edit.dropLocation = dropLocation;
        edit.width = vips_image_get_width(image);
        edit.height = vips_image_get_height(image);
        edit.software = kSoftwareName;
        // nullopt means the block could not be read.
        const std::optional<std::string> edited = detail::editedExif(block, edit);
        if (edited) {
            // edited is a local string, so the bytes are copied into the image before it goes out
            // of scope.
            vips_image_set_blob_copy(image, VIPS_META_EXIF_NAME, edited->data(), edited->size());
        } else {
            vips_image_remove(image, VIPS_META_EXIF_NAME);
            // Without this, libvips would write a new block from the leftover exif- fields.
            removeFields(image, names, "exif-");
            if (warnings)
                warnings->push_back("the photo's EXIF block cannot be read; it is left out");
        }
    }
    // The thumbnail and its directory (IFD 1), and with the location the GPS directory.
    vips_image_remove(image, "jpeg-thumbnail-data");
    removeFields(image, names, "exif-ifd1-");
    if (dropLocation)
        removeFields(image, names, "exif-ifd3-");
    // It is set as a field so that libvips writes it into whatever block it builds.
    vips_image_set_string(image, "exif-ifd0-Software", kSoftwareName);
    vips_image_set_int(image, VIPS_META_ORIENTATION, 1);
}

// Mirrors keepExif for the XMP packet, but with no software name. A photo without a packet is left
// untouched.
void keepXmp(VipsImage* image, bool dropLocation, std::vector<std::string>* warnings) {
    const std::string_view packet = blobOf(image, VIPS_META_XMP_NAME);
    if (packet.empty())
        return;
    detail::XmpEdit edit;
    edit.dropLocation = dropLocation;
    edit.width = vips_image_get_width(image);
    edit.height = vips_image_get_height(image);
    const std::optional<std::string> edited = detail::editedXmp(packet, edit);
    if (edited) {
        vips_image_set_blob_copy(image, VIPS_META_XMP_NAME, edited->data(), edited->size());
        return;
    }
    vips_image_remove(image, VIPS_META_XMP_NAME);
    if (warnings)
        warnings->push_back("the photo's XMP packet cannot be read; it is left out");
}

} // namespace

// Only RemoveAll converts. The keeping choices return the same image, so the writer still sees the
// original profile.
Image coloursForChoice(const Image& image, MetadataChoice choice) {
    return choice == MetadataChoice::RemoveAll ? toSrgb(image) : image;
}

// A null image or RemoveAll never reaches the libvips editing below.
Image metadataForOutput(Image image, MetadataChoice choice, std::vector<std::string>* warnings) {
    if (image.isNull())
        return image;
    if (choice == MetadataChoice::RemoveAll)
        return clearMetadata(std::move(image));
    const detail::VipsCall call;
    detail::ensureVipsStarted();
    VipsImage* picture = nullptr;
    try {
        // If the editable copy fails, the image is returned with the metadata it was loaded with.
        picture = ImageAccess::editable(image).get_image();
    } catch (const vips::VError& e) {
        detail::vipsReason(e.what()); // a header copy only fails when memory runs out
        return image;
    }
    const bool dropLocation = choice == MetadataChoice::KeepAllExceptLocation;
    // The names are read once, before keepExif removes anything, and reused for every prefix it
    // clears.
    keepExif(picture, fieldNames(picture), dropLocation, warnings);
    keepXmp(picture, dropLocation, warnings);
    return image;
}

} // namespace vx::imaging
