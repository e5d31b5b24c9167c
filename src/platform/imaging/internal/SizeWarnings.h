#pragma once

// Inside the imaging layer only: catching a decoder that only warns about a picture's size.
// Some libvips loaders (8.14's Netpbm reader, for one) read an unreadable size as 0 x 0, let
// GLib warn that 0 is no valid width and carry on with a 1 x 1 picture; such a load must fail.

#include <string>

namespace vx::imaging::detail {

// While one lives, warnings about a width, height or dimension that GLib or libvips log on
// this thread are collected (and still logged as before). An inner scope hands what it saw to the
// outer one.
class SizeWarnings {
public:
    SizeWarnings();
    ~SizeWarnings();
    SizeWarnings(const SizeWarnings&) = delete;
    SizeWarnings& operator=(const SizeWarnings&) = delete;

    // The first such warning, or "" when there was none.
    const std::string& first() const { return first_; }

private:
    friend struct SizeWarningSink;
    SizeWarnings* outer_ = nullptr;
    std::string first_;
};

} // namespace vx::imaging::detail
