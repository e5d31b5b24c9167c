#include "core/batch/PhotoItem.h"

#include "core/common/PathParts.h"

#include <QStringList>

namespace vx {

PhotoItem PhotoItem::fromPath(const QString& path) {
    return PhotoItem{FilePart(path, 1), getPhotoType(trackname(path)), QStringLiteral("0 %"), path};
}

const QStringList& supportedPhotoExtensions() {
    static const QStringList extensions = {
        ".bmp",  ".gif", ".jp2",  ".jpc",  ".j2c",  ".j2k",  ".jpg",  ".jpe",  ".psd",  ".pdd",
        ".pdf",  ".png", ".pct",  ".pic",  ".tga",  ".icb",  ".vda",  ".vst",  ".tif",  ".ico",
        ".wap",  ".wbm", ".exr",  ".pnm",  ".pbm",  ".pgm",  ".ppm",  ".xpm",  ".3fr",  ".arw",
        ".bay",  ".bmq", ".cap",  ".cr2",  ".crw",  ".cs1",  ".dc2",  ".dcr",  ".dcs",  ".dng",
        ".drf",  ".dsc", ".erf",  ".fff",  ".hdr",  ".iiq",  ".k25",  ".kc2",  ".kdc",  ".mdc",
        ".mef",  ".mos", ".mrw",  ".nef",  ".nrw",  ".orf",  ".pef",  ".ptx",  ".pxn",  ".qtk",
        ".raf",  ".raw", ".rdc",  ".rw2",  ".rwz",  ".sr2",  ".srf",  ".sti",  ".cur",  ".cut",
        ".dds",  ".dib", ".emf",  ".fax",  ".iff",  ".bie",  ".jbg",  ".jb2",  ".jif",  ".koa",
        ".jng",  ".lbm", ".mng",  ".pcd",  ".pcx",  ".pfm",  ".ras",  ".sgi",  ".rle",  ".wmf",
        ".xbm",  ".ia",  ".jpeg", ".pict", ".icon", ".wbmp", ".exif", ".tiff", ".jbig", ".jbig2",
        ".jfif",
    };
    return extensions;
}

bool isSupportedPhoto(const QString& path) {
    const QString lower = path.toLower();
    for (const QString& ext : supportedPhotoExtensions()) {
        if (lower.endsWith(ext))
            return true;
    }
    return false;
}

} // namespace vx
