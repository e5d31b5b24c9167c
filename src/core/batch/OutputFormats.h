#pragma once

#include <QString>

namespace vx {

// The output formats, by their position in the format list (the format number used by the
// naming, the writer and the project file). One table: list entry, extension, and the colour
// conversion family the writer applies.
struct OutputFormat {
    int position;
    const char* entry;     // the list entry, e.g. "JPG - Joint Photographic Expert Group"
    const char* extension; // with its dot, e.g. ".jpg" (J2C writes ".jpc")
};

inline constexpr int outputFormatCount = 14;

// The table entry for a position; nullptr outside 0-13.
const OutputFormat* outputFormat(int position);

// The list entry text of a position ("" outside 0-13).
QString outputFormatEntry(int position);

// The extension of a position with its dot; empty outside 0-13.
QString getOutputExtension(int cboPhotoFormat);

} // namespace vx
