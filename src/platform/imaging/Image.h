#pragma once

#include <memory>

namespace vx::imaging {

namespace detail {
struct ImageAccess;
}

// A decoded image: a cheap, immutable-by-sharing value (copies share pixels until one of them
// is changed, which replaces its own pixels). Pixels are 8- or 16-bit grey or colour, with or
// without alpha, or float for high-dynamic-range sources.
class Image {
public:
    Image();
    ~Image();
    Image(const Image&);
    Image& operator=(const Image&);
    Image(Image&&) noexcept;
    Image& operator=(Image&&) noexcept;

    bool isNull() const;
    int width() const;
    int height() const;
    int bands() const;
    bool hasAlpha() const;
    // The upright size of the picture in its file, when the loader decoded it reduced (see
    // LoadOptions::resizedTo); width() and height() otherwise, and for every image made from
    // this one.
    int sourceWidth() const;
    int sourceHeight() const;
    int bitsPerSample() const;

    // Resolution in dots per inch.
    double xResolution() const;
    double yResolution() const;
    void setResolution(double xDpi, double yDpi);

    struct Impl;

private:
    std::shared_ptr<Impl> d;
    friend struct detail::ImageAccess;
};

// Starts the imaging library and sets the process's memory allocator for it. Programs call it
// first thing in main, while theirs is the only thread: the start changes process-wide state
// (the environment, for a moment). Every imaging call starts the library itself when nothing
// did.
void startImaging();

} // namespace vx::imaging
