#pragma once

#include <QString>
#include <utility>
#include <vector>

namespace vx::test {

// A multi-page PDF of generated photos, written by the imaging layer; each page has the given
// pixel size at 110 DPI, the resolution at which pages are read.
void writePdfPages(const QString& path, const std::vector<std::pair<int, int>>& sizes);

} // namespace vx::test
