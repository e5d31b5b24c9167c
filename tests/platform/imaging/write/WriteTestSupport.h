#pragma once

// Fixtures and independent readers for the writer tests: photos are drawn with libvips and
// loaded through the loader; outputs are read back with libvips or the format tools.

#include "platform/imaging/Image.h"
#include "support/TempDir.h"

#include <string>
#include <vector>
#include <vips/vips8>

namespace vx::test {

class WriteTest : public TempDirTest {
protected:
    static void SetUpTestSuite();
    std::string file(const std::string& name) const {
        return path(QString::fromStdString(name)).toStdString();
    }
    std::string folder() const { return tmp.path().toStdString(); }

    // A colourful width x height photo (red across, green down, blue rings), with a soft
    // alpha ramp when alpha is set, stored at dpi.
    imaging::Image photo(int width, int height, bool alpha = false, double dpi = 96) const;
    // The names in the test folder (hidden temporary files included).
    std::vector<std::string> names() const;
};

// Output of a command (stdout and stderr).
std::string run(const std::string& command);
std::string quoted(const std::string& path);
std::string bytesOf(const std::string& path);
bool contains(const std::string& text, const std::string& part);
// "<label> <w> x <h> pts" in pdfinfo's output.
struct PageSize {
    double width = 0;
    double height = 0;
};
PageSize pageSizeOf(const std::string& pdfinfo, const std::string& label);
// Decodes a file with libvips, all pages.
vips::VImage readBack(const std::string& path, bool allPages = false);

} // namespace vx::test
