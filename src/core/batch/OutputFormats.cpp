#include "core/batch/OutputFormats.h"

namespace vx {

namespace {
constexpr OutputFormat formats[outputFormatCount] = {
    {0, "BMP - Microsoft Windows Bitmap", ".bmp"},
    {1, "GIF - Graphics Interchange Format", ".gif"},
    {2, "JP2 - JPEG-2000 Format", ".jp2"},
    {3, "J2C - JPEG-2000 Codestream", ".jpc"},
    {4, "JPG - Joint Photographic Expert Group", ".jpg"},
    {5, "PDF - Portable Document Format", ".pdf"},
    {6, "PNG - Portable Network Graphics Format", ".png"},
    {7, "TGA - Truevision Targa Image", ".tga"},
    {8, "TIF - Tagged Image Format", ".tif"},
    {9, "ICO - Windows Icon", ".ico"},
    {10, "WBMP - Wireless Bitmap", ".wbmp"},
    {11, "EXR - OpenEXR Format", ".exr"},
    {12, "PNM - Portable AnyMap", ".pnm"},
    {13, "XPM - X Windows System Pixmap Format", ".xpm"},
};
} // namespace

const OutputFormat* outputFormat(int position) {
    if (position < 0 || position >= outputFormatCount)
        return nullptr;
    return &formats[position];
}

QString outputFormatEntry(int position) {
    const OutputFormat* f = outputFormat(position);
    return f ? QString::fromLatin1(f->entry) : QString();
}

QString getOutputExtension(int cboPhotoFormat) {
    const OutputFormat* f = outputFormat(cboPhotoFormat);
    return f ? QString::fromLatin1(f->extension) : QString();
}

} // namespace vx
