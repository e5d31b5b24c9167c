/*
 * Tests creating the output folder and finding the common root of the photos' folders.
 * createOutputFolder makes every missing level and fills a reason on failure. keptFoldersRoot
 * returns the deepest folder holding every photo and an optional extra folder.
 */
#include "core/batch/OutputFolder.h"
#include "support/QtPrinters.h"
#include "support/TempDir.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace vx;

namespace {

class OutputFolderTest : public vx::test::TempDirTest {};

TEST_F(OutputFolderTest, CreatesEveryMissingLevel) {
    const QString folder = path("a/b/c");
    QString reason;
    EXPECT_TRUE(createOutputFolder(folder, &reason));
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_TRUE(reason.isEmpty());
    EXPECT_TRUE(createOutputFolder(folder)); // already there
    // An empty path counts as success, with nothing to create.
    EXPECT_TRUE(createOutputFolder(QString()));
}

// A file where a folder should be, at the folder itself or at a parent: false, and the reason
// names the folder and what the system said.
TEST_F(OutputFolderTest, FailureSaysWhy) {
    // A plain file named "file" blocks every case below, either as the folder itself or as one of
    // its parents.
    QFile file(path("file"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const struct {
        QString folder;
        QString why;
    } cases[] = {
        {path("file/out"), "Not a directory"},
        {path("file/deeper/out"), "Not a directory"},
        {path("file"), "Not a directory"},
    };
    for (const auto& c : cases) {
        QString reason;
        EXPECT_FALSE(createOutputFolder(c.folder, &reason)) << c.folder.toStdString();
        // The reason always ends in the system's text for the blocking file, whichever level that
        // file sits at.
        EXPECT_EQ(reason, "cannot create the output folder " + c.folder + ": " + c.why);
        EXPECT_FALSE(QFileInfo(c.folder).isDir());
    }
}

TEST(KeptFoldersRoot, DeepestFolderHoldingEveryPhoto) {
    const auto rows = [](const QStringList& paths) {
        QList<PhotoItem> photos;
        for (const QString& p : paths)
            photos.append(PhotoItem::fromPath(p));
        return photos;
    };
    const struct {
        QStringList photos;
        QString alsoHolding;
        QString root;
    } cases[] = {
        {{"/shoot/a/x.jpg", "/shoot/b/c/y.png", "/shoot/z.jpg"}, {}, "/shoot"},
        {{"/shoot/a/x.jpg", "/shoot/a/y.jpg"}, {}, "/shoot/a"},
        {{"/shoot/a/x.jpg"}, {}, "/shoot/a"},
        {{"/shoot/ab/x.jpg", "/shoot/a/y.jpg"}, {}, "/shoot"},
        {{"/one/x.jpg", "/two/y.jpg"}, {}, "/"},
        {{"/shoot/a/b/x.jpg"}, "/shoot/inbox/", "/shoot"},
        {{}, "/shoot/inbox", "/shoot/inbox"},
        {{"/shoot/./a/../b/x.jpg", "/shoot/b/y.jpg"}, {}, "/shoot/b"},
        {{}, {}, {}},
    };
    // Folders are compared as whole names after "." and ".." are resolved, so "/shoot/ab" and
    // "/shoot/a" meet at "/shoot". A trailing slash on the extra folder is dropped, and no photos
    // with no extra folder give an empty root.
    for (const auto& c : cases)
        EXPECT_EQ(keptFoldersRoot(rows(c.photos), c.alsoHolding), c.root)
            << c.photos.join(u' ').toStdString();
}

} // namespace
