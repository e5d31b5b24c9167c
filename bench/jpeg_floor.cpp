// The codec floor of a small-photo job: every JPEG of a folder decoded with libjpeg-turbo at the
// reduced scale our loader picks (the smallest of 1/1, 1/2, 1/4, 1/8 that still leaves the
// resize 1.5 times the size, or 1/2 when that is the size exactly), brought to the size that fits
// the box by a plain area average, and encoded with libjpeg-turbo at the given quality with
// optimized Huffman tables, as our JPEG writer does. One thread per core takes the photos in turn;
// each output is written to its own file. Nothing of our pipeline runs: what is left is decoding,
// resizing and encoding.
//
//   bench_jpeg_floor WIDTH HEIGHT QUALITY IN-FOLDER OUT-FOLDER
//
// Prints the photos written, the wall time and the CPU time.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <jpeglib.h>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace {

struct ErrorExit {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

extern "C" void onJpegError(j_common_ptr info) {
    std::longjmp(reinterpret_cast<ErrorExit*>(info->err)->jump, 1);
}

std::vector<unsigned char> readFile(const std::string& path) {
    std::vector<unsigned char> bytes;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        unsigned char buffer[1 << 16];
        std::size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
            bytes.insert(bytes.end(), buffer, buffer + n);
        std::fclose(f);
    }
    return bytes;
}

// The loader's rule: the smallest scale that leaves at least 1.5 times the fitted size, or 1/2
// when that is the fitted size.
int shrinkFor(int width, int height, int fitWidth, int fitHeight) {
    for (const int shrink : {8, 4, 2})
        if (2 * (width / shrink) >= 3 * fitWidth && 2 * (height / shrink) >= 3 * fitHeight)
            return shrink;
    if (width / 2 == fitWidth && height / 2 == fitHeight)
        return 2;
    return 1;
}

// Area average of an RGB picture to outWidth x outHeight (a reduction).
std::vector<unsigned char> reduce(const std::vector<unsigned char>& in, int width, int height,
                                  int outWidth, int outHeight) {
    std::vector<unsigned char> out(std::size_t(outWidth) * outHeight * 3);
    for (int y = 0; y < outHeight; ++y) {
        const int y0 = y * height / outHeight, y1 = std::max(y0 + 1, (y + 1) * height / outHeight);
        for (int x = 0; x < outWidth; ++x) {
            const int x0 = x * width / outWidth, x1 = std::max(x0 + 1, (x + 1) * width / outWidth);
            unsigned sum[3] = {0, 0, 0};
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx)
                    for (int c = 0; c < 3; ++c)
                        sum[c] += in[(std::size_t(sy) * width + sx) * 3 + c];
            const unsigned n = unsigned((y1 - y0) * (x1 - x0));
            for (int c = 0; c < 3; ++c)
                out[(std::size_t(y) * outWidth + x) * 3 + c] =
                    (unsigned char)((sum[c] + n / 2) / n);
        }
    }
    return out;
}

struct Picture {
    std::vector<unsigned char> rgb;
    int width = 0, height = 0;       // as decoded
    int fitWidth = 0, fitHeight = 0; // the size that fits the box
};

// Decodes at the loader's reduced scale. Only `picture` (reached through a reference, so kept
// in memory) changes after setjmp.
bool decode(const std::vector<unsigned char>& bytes, int boxWidth, int boxHeight,
            Picture& picture) {
    jpeg_decompress_struct d{};
    ErrorExit err{};
    d.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = onJpegError;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&d);
        return false;
    }
    jpeg_create_decompress(&d);
    jpeg_mem_src(&d, bytes.data(), bytes.size());
    jpeg_read_header(&d, TRUE);
    const double scale =
        std::min(double(boxWidth) / d.image_width, double(boxHeight) / d.image_height);
    picture.fitWidth = std::max(1, int(d.image_width * scale + 0.5));
    picture.fitHeight = std::max(1, int(d.image_height * scale + 0.5));
    d.scale_num = 1;
    d.scale_denom =
        shrinkFor(int(d.image_width), int(d.image_height), picture.fitWidth, picture.fitHeight);
    d.out_color_space = JCS_RGB;
    jpeg_start_decompress(&d);
    picture.width = int(d.output_width);
    picture.height = int(d.output_height);
    picture.rgb.resize(std::size_t(picture.width) * picture.height * 3);
    while (d.output_scanline < d.output_height) {
        JSAMPROW row = &picture.rgb[std::size_t(d.output_scanline) * picture.width * 3];
        jpeg_read_scanlines(&d, &row, 1);
    }
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
    return true;
}

bool encode(const Picture& picture, FILE* out, int quality) {
    jpeg_compress_struct c{};
    ErrorExit err{};
    c.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = onJpegError;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&c);
        return false;
    }
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, out);
    c.image_width = JDIMENSION(picture.width);
    c.image_height = JDIMENSION(picture.height);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, quality, TRUE);
    c.optimize_coding = TRUE;
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
        JSAMPROW row =
            const_cast<JSAMPROW>(&picture.rgb[std::size_t(c.next_scanline) * picture.width * 3]);
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    return true;
}

bool convert(const std::string& from, const std::string& to, int boxWidth, int boxHeight,
             int quality) {
    const std::vector<unsigned char> bytes = readFile(from);
    Picture picture;
    if (bytes.empty() || !decode(bytes, boxWidth, boxHeight, picture))
        return false;
    if (picture.width != picture.fitWidth || picture.height != picture.fitHeight) {
        picture.rgb =
            reduce(picture.rgb, picture.width, picture.height, picture.fitWidth, picture.fitHeight);
        picture.width = picture.fitWidth;
        picture.height = picture.fitHeight;
    }
    FILE* out = std::fopen(to.c_str(), "wb");
    if (!out)
        return false;
    const bool encoded = encode(picture, out, quality);
    return std::fclose(out) == 0 && encoded;
}

std::vector<std::string> jpegsIn(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* e = readdir(dir)) {
            const std::string name = e->d_name;
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".jpg") == 0)
                names.push_back(name);
        }
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: bench_jpeg_floor WIDTH HEIGHT QUALITY IN-FOLDER OUT-FOLDER\n");
        return 2;
    }
    const int fitWidth = std::atoi(argv[1]), fitHeight = std::atoi(argv[2]);
    const int quality = std::atoi(argv[3]);
    const std::string in = argv[4], out = argv[5];
    const std::vector<std::string> names = jpegsIn(in);
    const auto start = std::chrono::steady_clock::now();
    std::atomic<std::size_t> next{0};
    std::atomic<int> written{0};
    const auto work = [&] {
        for (std::size_t i = next++; i < names.size(); i = next++)
            if (convert(in + "/" + names[i], out + "/" + names[i], fitWidth, fitHeight, quality))
                ++written;
    };
    std::vector<std::thread> threads;
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    for (unsigned t = 1; t < cores; ++t)
        threads.emplace_back(work);
    work();
    for (std::thread& t : threads)
        t.join();
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                       double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    std::printf("%d of %zu photos, %.3f s wall, %.3f s CPU\n", written.load(), names.size(), wall,
                cpu);
    return written.load() == int(names.size()) ? 0 : 1;
}
