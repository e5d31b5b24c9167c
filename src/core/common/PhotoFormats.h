#pragma once

#include <QString>
#include <QStringList>
#include <span>

namespace vx {

// One photo format as the "Select Photo(s)" dialog offers it, with the extensions it stands
// for. These are made from the imaging layer's table of input formats, the one list of accepted
// input: the dialog's entries, folder adding and the acceptance test all read it, so the dialog
// never offers a file the list refuses, and every accepted extension has its decoder.
struct PhotoFormat {
    QString tag;              // "JPG"
    QString description;      // "Joint Photographic Expert Group"
    QStringList extensions;   // with their dots: ".jpg", ".jpeg", ".jpe"
    bool common = false;      // also under "Common Photo Formats"
    bool openPattern = false; // the dialog pattern has a trailing "*" ("*.bmp*")

    // "JPG - Joint Photographic Expert Group (*.jpg, *.jpeg, *.jpe)"
    QString label() const;
    // The dialog patterns: "*.jpg", "*.jpeg", "*.jpe"
    QStringList patterns() const;
};

// The formats in the dialog's order.
std::span<const PhotoFormat> photoFormats();

// The accepted extensions, each with its leading ".", every extension of the table once.
const QStringList& supportedPhotoExtensions();

// Whether the path ends, in any letter case, with one of the accepted photo extensions.
// Looks at the text only, never at the disk.
bool isSupportedPhoto(const QString& path);

} // namespace vx
