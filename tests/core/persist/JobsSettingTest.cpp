#include "core/persist/JobsSetting.h"
#include "core/persist/AppFolders.h"
#include "support/QtPrinters.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace vx;

namespace {

class JobsSettingTest : public vx::test::TempDirTest {
protected:
    QByteArray settings() const {
        QFile f(path("settings.ini"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    void writeSettings(const QByteArray& text) {
        QFile f(path("settings.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
};

TEST(JobsSetting, WhatAStoredTextMeans) {
    const std::pair<const char*, int> cases[] = {
        {"", jobsAutomatic},
        {"0", jobsAutomatic},
        {"1", 1},
        {"5", 5},
        {" 12 ", 12},
        {"+3", 3},
        {"007", 7},
        {"64", 64},
        {"65", jobsMaximum},
        {"100000", jobsMaximum},
        {"99999999999999999999999", jobsMaximum}, // too long for any integer: still a number
        {"000000000000000000004", 4},
        {"-2", jobsAutomatic},
        {"abc", jobsAutomatic},
        {"4.5", jobsAutomatic},
        {"2x", jobsAutomatic},
        {"0x10", jobsAutomatic},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(jobsFromText(QString::fromUtf8(text)), expected) << '"' << text << '"';
}

TEST_F(JobsSettingTest, WrittenIntoTheFileKeepingTheRest) {
    writeSettings("; by hand\r\n[WinVista]\r\nisVista=1\r\n[Batch]\r\nOther=x\r\n");
    ASSERT_TRUE(writeJobsSetting(tmp.path(), 2));
    EXPECT_EQ(settings(),
              "; by hand\r\n[WinVista]\r\nisVista=1\r\n[Batch]\r\nOther=x\r\nJobs=2\r\n");
    EXPECT_EQ(readJobsSetting(tmp.path()), 2);

    ASSERT_TRUE(writeJobsSetting(tmp.path(), 500));
    EXPECT_EQ(ReadSetting(tmp.path(), "Batch", "Jobs"), "64");

    // Automatic removes the key: the file says only what differs from the default.
    ASSERT_TRUE(writeJobsSetting(tmp.path(), jobsAutomatic));
    EXPECT_EQ(settings(), "; by hand\r\n[WinVista]\r\nisVista=1\r\n[Batch]\r\nOther=x\r\n");
    EXPECT_EQ(readJobsSetting(tmp.path()), jobsAutomatic);
}

TEST_F(JobsSettingTest, AMissingFileIsCreatedOnlyForAValue) {
    ASSERT_TRUE(writeJobsSetting(tmp.path(), jobsAutomatic));
    EXPECT_FALSE(QFile::exists(path("settings.ini"))); // nothing to remove, nothing written
    ASSERT_TRUE(writeJobsSetting(tmp.path(), 3));
    EXPECT_EQ(settings(), "[Batch]\r\nJobs=3\r\n");
}

TEST_F(JobsSettingTest, AFileThatCannotBeWrittenIsReported) {
    // The data folder's place is taken by a file: there is no folder to write into.
    QFile blocker(path("data"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QString error;
    EXPECT_FALSE(writeJobsSetting(path("data"), 4, &error));
    EXPECT_FALSE(error.isEmpty());

    // settings.ini is a folder: it cannot be read, and is not replaced.
    ASSERT_TRUE(QDir().mkpath(path("settings.ini")));
    error.clear();
    EXPECT_FALSE(writeJobsSetting(tmp.path(), 4, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(QFileInfo(path("settings.ini")).isDir());
}

} // namespace
