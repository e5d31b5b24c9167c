#include "WriteTestSupport.h"

#include "platform/imaging/Loader.h"
#include "platform/imaging/internal/VipsStart.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace vx::test {

void WriteTest::SetUpTestSuite() {
    // With the modules, which read some outputs back (ImageMagick's formats).
    vx::imaging::detail::ensureVipsModules();
}

imaging::Image WriteTest::photo(int width, int height, bool alpha, double dpi) const {
    using vips::VImage;
    VImage xy = VImage::xyz(width, height);
    VImage x = xy[0];
    VImage y = xy[1];
    VImage r = x * (255.0 / std::max(1, width - 1));
    VImage g = y * (255.0 / std::max(1, height - 1));
    VImage b = ((x - width / 2.0).pow(2) + (y - height / 2.0).pow(2)).pow(0.5) * 8 % 256;
    VImage rgb = r.bandjoin(g).bandjoin(b).cast(VIPS_FORMAT_UCHAR);
    if (alpha)
        rgb = rgb.bandjoin((x * (255.0 / std::max(1, width - 1))).cast(VIPS_FORMAT_UCHAR));
    rgb = rgb.copy(VImage::option()
                       ->set("interpretation", VIPS_INTERPRETATION_sRGB)
                       ->set("xres", dpi / 25.4)
                       ->set("yres", dpi / 25.4));
    const std::string source = file("source-" + std::to_string(width) + "x" +
                                    std::to_string(height) + (alpha ? "a" : "") + ".png");
    rgb.pngsave(source.c_str());
    auto image = imaging::loadImage(source);
    EXPECT_TRUE(image.ok()) << image.error();
    std::filesystem::remove(source);
    return image.ok() ? image.value() : imaging::Image();
}

std::vector<std::string> WriteTest::names() const {
    std::vector<std::string> out;
    for (const auto& entry : std::filesystem::directory_iterator(folder()))
        out.push_back(entry.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

std::string run(const std::string& command) {
    std::string out;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return out;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    pclose(pipe);
    return out;
}

std::string quoted(const std::string& path) {
    std::string out = "'";
    for (char c : path)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

PageSize pageSizeOf(const std::string& pdfinfo, const std::string& label) {
    PageSize size;
    const size_t at = pdfinfo.find(label);
    if (at != std::string::npos)
        std::sscanf(pdfinfo.c_str() + at + label.size(), " %lf x %lf", &size.width, &size.height);
    return size;
}

vips::VImage readBack(const std::string& path, bool allPages) {
    // A source built from the descriptor: the name is never parsed for options.
    auto options = vips::VImage::option()->set("access", VIPS_ACCESS_RANDOM);
    if (allPages)
        options->set("n", -1);
    return vips::VImage::new_from_source(vips::VSource::new_from_file(path.c_str()), "", options);
}

} // namespace vx::test
