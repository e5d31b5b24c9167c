/*
 * Turns the imaging layer's input-format table into the photo dialog's format rows and a flat list
 * of accepted extensions. Both are built once, on the first call, and then kept, so
 * isSupportedPhoto reads the same list the dialog offers.
 */
#include "core/common/PhotoFormats.h"

#include "platform/imaging/InputFormats.h"

#include <QLatin1StringView>
#include <vector>

namespace vx {

QString PhotoFormat::label() const {
    return tag + QStringLiteral(" - ") + description + QStringLiteral(" (") +
           patterns().join(QStringLiteral(", ")) + u')';
}

QStringList PhotoFormat::patterns() const {
    QStringList out;
    for (const QString& ext : extensions)
        out.append(u'*' + ext);
    return out;
}

std::span<const PhotoFormat> photoFormats() {
    static const std::vector<PhotoFormat> formats = [] {
        std::vector<PhotoFormat> all;
        for (const imaging::InputFormat& row : imaging::inputFormats()) {
            PhotoFormat format{QLatin1StringView(row.tag),
                               QLatin1StringView(row.description),
                               {},
                               row.common,
                               row.openPattern};
            for (const imaging::InputExtension& ext : row.usedExtensions()) {
                // Only extensions marked offered are listed; a format with none still keeps its
                // row, with an empty extension list.
                if (ext.offered)
                    format.extensions.append(QLatin1StringView(ext.extension));
            }
            all.push_back(format);
        }
        return all;
    }();
    return formats;
}

const QStringList& supportedPhotoExtensions() {
    static const QStringList extensions = [] {
        QStringList all;
        for (const PhotoFormat& format : photoFormats()) {
            for (const QString& ext : format.extensions) {
                // An extension shared by several formats is kept once, at its first place in
                // dialog order.
                if (!all.contains(ext))
                    all.append(ext);
            }
        }
        return all;
    }();
    return extensions;
}

bool isSupportedPhoto(const QString& path) {
    for (const QString& ext : supportedPhotoExtensions()) {
        // The extensions carry their dot, so "photo.JPG" matches ".jpg", while a name that merely
        // ends in "jpg" does not.
        if (path.endsWith(ext, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

} // namespace vx
