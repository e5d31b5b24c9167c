#include "support/PdfFixture.h"

#include "platform/imaging/Effects.h"
#include "platform/imaging/PdfDocument.h"

#include <QFile>
#include <gtest/gtest.h>

namespace vx::test {

namespace im = vx::imaging;

namespace {

std::string local(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

} // namespace

void writePdfPages(const QString& path, const std::vector<std::pair<int, int>>& sizes) {
    auto doc = im::PdfDocument::begin(local(path), {}, 90);
    ASSERT_TRUE(doc.ok()) << doc.error();
    for (const auto& [w, h] : sizes) {
        im::Image page = im::makeSamplePhoto(w, h);
        page.setResolution(110, 110);
        auto n = doc->addImage(page);
        ASSERT_TRUE(n.ok()) << n.error();
        auto placed = doc->placedSize(n.value());
        ASSERT_TRUE(placed.ok());
        ASSERT_TRUE(doc->setPageSize(placed->width, placed->height).ok());
        ASSERT_TRUE(doc->startPage().ok());
        ASSERT_TRUE(doc->drawImage(n.value(), 0, 0, placed->width, placed->height).ok());
        ASSERT_TRUE(doc->endPage().ok());
    }
    ASSERT_TRUE(doc->finish().ok());
}

} // namespace vx::test
