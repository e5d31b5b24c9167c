#pragma once

#include <QString>
#include <string>

namespace vx::test {

// What a camera writes about a photo. Empty texts are left out of the file.
struct PhotoTags {
    std::string model;            // EXIF Model (IFD0)
    std::string dateTimeOriginal; // EXIF DateTimeOriginal, "YYYY:MM:DD HH:MM:SS"
    std::string createDate;       // EXIF DateTimeDigitized (CreateDate)
    std::string xmpDateCreated;   // XMP photoshop:DateCreated (ISO 8601)
    std::string xmpCreateDate;    // XMP xmp:CreateDate (ISO 8601)
};

// A small photo carrying these tags the way its format carries them, by the extension:
// .jpg .webp .heic .avif by libvips' savers (EXIF and XMP blocks), .png with an eXIf chunk,
// .jxl as a container with "Exif" and "xml " boxes, .tif and .dng with libtiff's directories
// (IFD0 Model, an EXIF directory, the XMP packet tag).
void writeTaggedPhoto(const QString& path, const PhotoTags& tags);

} // namespace vx::test
