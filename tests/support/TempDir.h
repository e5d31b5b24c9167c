#pragma once

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace vx::test {

// A fresh folder per test, removed afterwards.
class TempDirTest : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    QString path(const QString& name) const { return QDir(tmp.path()).filePath(name); }
};

// A relative path below folder whose full path is exactly total characters long, in folders of
// at most 60 characters (a file system takes no longer names), ending in suffix.
QString relativePathOfLength(const QString& folder, int total,
                             const QString& suffix = QStringLiteral(".jpg"));

} // namespace vx::test
