#pragma once

// Photos drawn for the loading tests: each written by a real encoder into a test folder.

#include "platform/imaging/Image.h"
#include "platform/imaging/Result.h"
#include "support/TempDir.h"

#include <cstdint>
#include <string>
#include <vector>
#include <vips/vips8>

namespace vx::test {

namespace imaging = vx::imaging;

// A temporary folder per test, whose files the imaging layer is given by name.
class ImagingFileTest : public TempDirTest {
protected:
    std::string file(const std::string& name) const {
        return path(QString::fromStdString(name)).toStdString();
    }
};

struct Rgb {
    int r, g, b;
};

// A smooth gradient with some texture, width x height, as a JPEG or PNG (by extension).
void writePhoto(const std::string& path, int width, int height);
// A uniform colour (with alpha 255 when alpha is true), saved by the extension's libvips saver.
void writeSolid(const std::string& path, int width, int height, Rgb colour, bool alpha = false);
// Pages or frames of equal size, one colour each.
void writeMultiPageTiff(const std::string& path, int width, int height,
                        const std::vector<Rgb>& pages);
void writeAnimatedGif(const std::string& path, int width, int height,
                      const std::vector<Rgb>& frames);
// A PDF with one page per size (in points), filled grey, with the five information texts.
struct PdfPage {
    double widthPt, heightPt;
};
void writePdf(const std::string& path, const std::vector<PdfPage>& pages, const std::string& title,
              const std::string& author, const std::string& subject, const std::string& keywords,
              const std::string& creator);
// A linear (demosaiced) DNG of 16-bit RGB, one colour.
void writeLinearDng(const std::string& path, int width, int height, Rgb colour);
// An OpenEXR file of half-float RGBA, one colour (0..1 per channel, alpha 1).
void writeExr(const std::string& path, int width, int height, float r, float g, float b);
// Saved through ImageMagick with the given coder ("BMP", "TGA").
void writeThroughMagick(const std::string& path, int width, int height, Rgb colour,
                        const std::string& coder);
// A JPEG with the EXIF orientation tag: the stored picture is red on the left half, blue on
// the right half.
void writeOrientedJpeg(const std::string& path, int width, int height, int orientation);
// A HEIC of an 8-bit sRGB picture, encoded by libheif with the container's orientation
// (1..8, as EXIF numbers them) and, when given, an ICC profile.
void writeHeic(const std::string& path, const vips::VImage& rgb, int orientation,
               const std::vector<unsigned char>& iccProfile);
// A one-page JBIG2 file, its page coded as one MMR (fax group 4) region, white with one black
// rectangle. The group 4 data is libtiff's.
struct Box {
    int x, y, width, height;
};
void writeJbig2(const std::string& path, int width, int height, Box black);
// A PNG whose header alone (with a valid checksum) claims width x height.
void writeHugePngHeader(const std::string& path, unsigned width, unsigned height);

// Rewrites a GIF so that its screen and its first frame claim width x height.
void claimGifSize(const std::string& path, unsigned width, unsigned height);

std::vector<unsigned char> readBytes(const std::string& path);
void writeBytes(const std::string& path, const std::vector<unsigned char>& bytes);
void writeText(const std::string& path, const std::string& text);
// The first `fraction` of a file, written elsewhere.
void writeTruncatedCopy(const std::string& from, const std::string& to, double fraction);

// The colour at (x, y) of a loaded image, on the 8-bit scale whatever its depth.
Rgb pixelAt(const imaging::Image& image, int x, int y);

// Every pixel of a loaded page as 8-bit RGBA; empty when it did not load.
std::vector<std::uint8_t> rgbaBytesOf(const imaging::Result<imaging::Image>& image);

} // namespace vx::test
