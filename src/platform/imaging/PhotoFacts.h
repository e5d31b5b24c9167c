#pragma once

// What a photo file says about itself, read from its metadata without decoding pixels: when it
// was taken and with which camera. Read-only; the file is opened as every photo is (a regular
// file, by descriptor).

#include "platform/imaging/Result.h"

#include <string>
#include <vector>

namespace vx::imaging {

struct PhotoFacts {
    // The moment the photo was taken as the file stores it, best first: EXIF DateTimeOriginal,
    // EXIF CreateDate (DateTimeDigitized), XMP photoshop:DateCreated, XMP xmp:CreateDate. EXIF
    // texts read "YYYY:MM:DD HH:MM:SS", XMP texts are ISO 8601. Missing ones are left out.
    std::vector<std::string> takenTexts;
    // The EXIF Model text as stored (up to its first NUL, blanks kept); empty when none.
    std::string cameraModel;
};

// The facts of a photo: EXIF and XMP of JPEG, PNG, WebP, HEIC, AVIF and JPEG XL (bare code
// streams carry none), the directories of TIFF and TIFF-based camera raw files, and LibRaw's
// reading of other raw files. A photo without metadata gives empty facts; only a file that
// cannot be opened fails.
Result<PhotoFacts> readPhotoFacts(const std::string& path);

} // namespace vx::imaging
