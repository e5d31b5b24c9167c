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

} // namespace vx::test
