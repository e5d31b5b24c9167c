#include "BatchFixtures.h"

#include "core/batch/SourceReader.h"
#include "platform/imaging/Loader.h"
#include "platform/imaging/Pixels.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace im = vx::imaging;

namespace {

class SourceReaderTest : public vx::test::BatchFolderTest {};

std::vector<std::uint8_t> pixelsOf(const im::Result<im::Image>& image) {
    if (!image)
        return {};
    auto rgba = im::toRgba8(image.value());
    return rgba ? rgba->bytes : std::vector<std::uint8_t>{};
}

im::Result<im::Image> byNumber(const QString& path, int page) {
    return im::loadImage(QFile::encodeName(path).toStdString(), im::LoadOptions{.page = page});
}

} // namespace

// A run probes a document, then reads its pages in turn: each is the page of that number, for
// every multi-page kind, decoded in full or on demand.
TEST_F(SourceReaderTest, PagesReadInTurnAreThePagesOfThatNumber) {
    vx::test::writeTiffPages(in("doc.tif"), 5, 40, 30);
    vx::test::writeGifFrames(in("anim.gif"), 4, 24, 16);
    vx::test::writePdfPages(in("doc.pdf"), {{60, 40}, {30, 90}, {50, 50}});
    const std::vector<std::pair<QString, int>> cases = {
        {in("doc.tif"), 5}, {in("anim.gif"), 4}, {in("doc.pdf"), 3}};
    for (const auto& [path, pages] : cases) {
        SCOPED_TRACE(path.toStdString());
        ASSERT_EQ(vx::probePageCount(path), pages);
        for (bool sequential : {false, true}) {
            for (int k = 1; k <= pages; ++k) {
                SCOPED_TRACE(k);
                auto page = vx::LoadSourcePhoto(path, k, sequential);
                ASSERT_TRUE(page) << page.error();
                auto expected = byNumber(path, k);
                ASSERT_TRUE(expected) << expected.error();
                EXPECT_EQ(page->width(), expected->width());
                EXPECT_EQ(page->height(), expected->height());
                EXPECT_EQ(pixelsOf(page), pixelsOf(expected));
            }
        }
    }
}

// A document replaced on disk between two pages is read afresh: the pages come from the file
// that is there now, as when every page opened the file.
TEST_F(SourceReaderTest, ADocumentReplacedBetweenPagesIsReadAfresh) {
    const QString doc = in("doc.tif");
    vx::test::writeTiffPages(doc, 3, 40, 30);
    ASSERT_EQ(vx::probePageCount(doc), 3);
    auto first = vx::LoadSourcePhoto(doc, 1, false);
    ASSERT_TRUE(first) << first.error();
    EXPECT_EQ(first->height(), 30);

    vx::test::writeTiffPages(in("other.tif"), 3, 20, 12);
    ASSERT_TRUE(QFile::remove(doc));
    ASSERT_TRUE(QFile::rename(in("other.tif"), doc));
    auto second = vx::LoadSourcePhoto(doc, 2, false);
    ASSERT_TRUE(second) << second.error();
    EXPECT_EQ(second->height(), 12);
}

// A page that cannot be read fails with the reader's reason, and the next photo reads normally.
TEST_F(SourceReaderTest, AMissingDocumentFailsAndTheNextPhotoReads) {
    const QString doc = in("doc.tif");
    vx::test::writeTiffPages(doc, 2, 16, 16);
    ASSERT_EQ(vx::probePageCount(doc), 2);
    ASSERT_TRUE(QFile::remove(doc));
    auto gone = vx::LoadSourcePhoto(doc, 1, false);
    ASSERT_FALSE(gone);
    EXPECT_NE(gone.error().find(QFile::encodeName(doc).toStdString()), std::string::npos)
        << gone.error();
    vx::test::writePhoto(in("next.jpg"), 20, 10);
    auto next = vx::LoadSourcePhoto(in("next.jpg"), 0, false);
    ASSERT_TRUE(next) << next.error();
    EXPECT_EQ(next->width(), 20);
}

namespace {

// How many of this process's descriptors are open on the file.
int descriptorsOn(const QString& path) {
    const QString target = QFileInfo(path).canonicalFilePath();
    int count = 0;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString& fd : fds.entryList(QDir::Files | QDir::System)) {
        if (QFileInfo(fds.filePath(fd)).symLinkTarget() == target)
            ++count;
    }
    return count;
}

} // namespace

// A document is kept open between its pages, and closed after its last page or when the run
// that stopped early says so.
TEST_F(SourceReaderTest, TheKeptDocumentIsClosedAfterItsLastPageOrOnRequest) {
    const QString doc = in("doc.tif");
    vx::test::writeTiffPages(doc, 3, 16, 16);
    ASSERT_EQ(descriptorsOn(doc), 0);
    ASSERT_EQ(vx::probePageCount(doc), 3);
    EXPECT_GE(descriptorsOn(doc), 1);
    for (int k = 1; k <= 3; ++k)
        ASSERT_TRUE(vx::LoadSourcePhoto(doc, k, false));
    EXPECT_EQ(descriptorsOn(doc), 0);

    ASSERT_EQ(vx::probePageCount(doc), 3);
    ASSERT_TRUE(vx::LoadSourcePhoto(doc, 1, false));
    EXPECT_GE(descriptorsOn(doc), 1);
    vx::closeSourceDocument();
    EXPECT_EQ(descriptorsOn(doc), 0);
}
