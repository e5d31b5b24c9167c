#include "core/common/FileIdentity.h"
#include "support/QtPrinters.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace vx;
using namespace vx::test;

namespace {

class FileIdentityTest : public TempDirTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(QDir().mkpath(path("real/sub")));
        ASSERT_TRUE(QFile::link(path("real"), path("link")));
        QFile photo(path("real/a.jpg"));
        ASSERT_TRUE(photo.open(QIODevice::WriteOnly));
        photo.write("x");
        photo.close();
        ASSERT_TRUE(QFile::link(path("real/a.jpg"), path("real/alias.jpg")));
        ASSERT_TRUE(QFile::copy(path("real/a.jpg"), path("real/copy.jpg")));
    }
};

TEST_F(FileIdentityTest, SameFileTable) {
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    const Case cases[] = {
        // existing files: by device and inode
        {"real/a.jpg", "real/a.jpg", true},
        {"real/a.jpg", "link/a.jpg", true},        // through a symlinked folder
        {"real/a.jpg", "real/sub/../a.jpg", true}, // ".." and a doubled separator
        {"real/a.jpg", "real//a.jpg", true},
        {"real/a.jpg", "real/alias.jpg", true}, // a symlink to the file
        {"real/a.jpg", "real/copy.jpg", false}, // equal bytes, another file
        {"real/a.jpg", "real/A.jpg", false},    // names are case-sensitive
        {"real", "link", true},                 // folders too
        // files not written yet: by the canonical path they would get
        {"real/new.jpg", "link/new.jpg", true},
        {"real/new.jpg", "link/sub/../new.jpg", true},
        {"real/none/new.jpg", "link/none/new.jpg", true}, // below a folder not made yet
        {"real/new.jpg", "real/New.jpg", false},
        {"real/new.jpg", "real/a.jpg", false},
    };
    for (const Case& c : cases) {
        const QString a = path(QString::fromUtf8(c.a));
        const QString b = path(QString::fromUtf8(c.b));
        EXPECT_EQ(sameFile(a, b), c.same) << c.a << " / " << c.b;
        EXPECT_EQ(FileIdentity::of(a).key() == FileIdentity::of(b).key(), c.same) << c.a;
    }
}

TEST_F(FileIdentityTest, ExistenceAndEmptyPaths) {
    EXPECT_TRUE(FileIdentity::of(path("link/a.jpg")).exists());
    EXPECT_FALSE(FileIdentity::of(path("link/new.jpg")).exists());
    EXPECT_FALSE(sameFile(QString(), path("real/a.jpg")));
    // A relative path is taken from the current folder.
    EXPECT_TRUE(sameFile(QDir::current().filePath("x.jpg"), "x.jpg"));
}

} // namespace
