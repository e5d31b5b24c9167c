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

// The user's folder and the data folder as two folders of a temporary one; the user's is made
// by the first write.
class JobsSettingTest : public vx::test::TempDirTest {
protected:
    QString user() const { return path("config/Vellumix"); }
    QString data() const { return path("data"); }
    static QByteArray settings(const QString& folder) {
        QFile f(QDir(folder).filePath("settings.ini"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    static void writeSettings(const QString& folder, const QByteArray& text) {
        ASSERT_TRUE(QDir().mkpath(folder));
        QFile f(QDir(folder).filePath("settings.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    int read() const { return readJobsSetting(user(), data()); }
};

// Sets an environment variable for one scope and puts the old value back after it.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const QByteArray& value)
        : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~ScopedEnv() {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    bool had_;
    QByteArray old_;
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

TEST_F(JobsSettingTest, TheUserFolderIsVellumixInTheUsersConfigurationFolder) {
    {
        const ScopedEnv config("XDG_CONFIG_HOME", path("xdg").toUtf8());
        EXPECT_EQ(userSettingsFolder(), path("xdg/Vellumix"));
    }
    const ScopedEnv config("XDG_CONFIG_HOME", QByteArray());
    const ScopedEnv home("HOME", tmp.path().toUtf8());
    EXPECT_EQ(userSettingsFolder(), path(".config/Vellumix"));
    EXPECT_FALSE(QFileInfo::exists(path(".config"))); // made by the first write, not here
}

TEST_F(JobsSettingTest, WrittenIntoTheUsersFileKeepingTheRest) {
    writeSettings(user(), "; by hand\r\n[WinVista]\r\nisVista=1\r\n[Batch]\r\nOther=x\r\n");
    ASSERT_TRUE(writeJobsSetting(user(), 2));
    EXPECT_EQ(settings(user()),
              "; by hand\r\n[WinVista]\r\nisVista=1\r\n[Batch]\r\nOther=x\r\nJobs=2\r\n");
    EXPECT_EQ(read(), 2);

    ASSERT_TRUE(writeJobsSetting(user(), 500));
    EXPECT_EQ(ReadSetting(user(), "Batch", "Jobs"), "64");

    // Automatic is stored as 0 rather than removed: it has to beat a default.
    for (const int automatic : {jobsAutomatic, -3}) {
        ASSERT_TRUE(writeJobsSetting(user(), automatic));
        EXPECT_EQ(settings(user()),
                  "; by hand\r\n[WinVista]\r\nisVista=1\r\n[Batch]\r\nOther=x\r\nJobs=0\r\n");
        EXPECT_EQ(read(), jobsAutomatic);
    }
}

TEST_F(JobsSettingTest, TheFolderAndFileAreMadeByTheFirstWrite) {
    ASSERT_FALSE(QFileInfo::exists(path("config")));
    ASSERT_TRUE(writeJobsSetting(user(), jobsAutomatic));
    EXPECT_EQ(settings(user()), "[Batch]\r\nJobs=0\r\n");
    ASSERT_TRUE(writeJobsSetting(user(), 3));
    EXPECT_EQ(settings(user()), "[Batch]\r\nJobs=3\r\n");
}

// Which file decides: the user's when it has the key at all, else the data folder's default.
TEST_F(JobsSettingTest, TheUsersValueComesBeforeTheDataFoldersDefault) {
    struct Case {
        const char* name;
        QByteArray userFile; // null: no file
        QByteArray dataFile;
        int expected;
    };
    const QByteArray none;
    const Case cases[] = {
        {"no file at all", none, none, jobsAutomatic},
        {"the default alone", none, "[Batch]\r\nJobs=4\r\n", 4},
        {"a user file without the key", "[Batch]\r\nOther=1\r\n[WinVista]\r\nisVista=1\r\n",
         "[Batch]\r\nJobs=4\r\n", 4},
        {"the user's number", "[Batch]\r\nJobs=2\r\n", "[Batch]\r\nJobs=4\r\n", 2},
        {"the user's automatic", "[Batch]\r\nJobs=0\r\n", "[Batch]\r\nJobs=4\r\n", jobsAutomatic},
        {"the user's empty value", "[batch]\r\njobs=\r\n", "[Batch]\r\nJobs=4\r\n", jobsAutomatic},
        {"the user's nonsense", "[Batch]\r\nJobs=many\r\n", "[Batch]\r\nJobs=4\r\n", jobsAutomatic},
        {"a clamped default", none, "[Batch]\r\nJobs=1000\r\n", jobsMaximum},
    };
    for (const Case& c : cases) {
        QDir(path("config")).removeRecursively();
        QDir(data()).removeRecursively();
        if (!c.userFile.isNull())
            writeSettings(user(), c.userFile);
        if (!c.dataFile.isNull())
            writeSettings(data(), c.dataFile);
        EXPECT_EQ(read(), c.expected) << c.name;
    }
    // No user folder known: the default alone.
    EXPECT_EQ(readJobsSetting(QString(), data()), jobsMaximum);
}

TEST_F(JobsSettingTest, WritingLeavesTheDataFolderAlone) {
    const QByteArray shared = "[WinVista]\r\nisVista=1\r\n[Batch]\r\nJobs=4\r\n";
    writeSettings(data(), shared);
    for (const int jobs : {2, jobsAutomatic, 16}) {
        ASSERT_TRUE(writeJobsSetting(user(), jobs));
        EXPECT_EQ(read(), jobs);
        EXPECT_EQ(settings(data()), shared);
    }
    EXPECT_EQ(QDir(data()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
              QStringList{"settings.ini"});
}

TEST_F(JobsSettingTest, AnUnwritableDataFolderNoLongerMatters) {
    writeSettings(data(), "[Batch]\r\nJobs=4\r\n");
    const QFile::Permissions readOnly = QFile::ReadOwner | QFile::ExeOwner;
    ASSERT_TRUE(QFile::setPermissions(data(), readOnly));
    ASSERT_TRUE(QFile::setPermissions(QDir(data()).filePath("settings.ini"), QFile::ReadOwner));
    EXPECT_EQ(read(), 4);
    EXPECT_TRUE(writeJobsSetting(user(), 8));
    EXPECT_EQ(read(), 8);
    EXPECT_TRUE(writeJobsSetting(user(), jobsAutomatic));
    EXPECT_EQ(read(), jobsAutomatic);
    QFile::setPermissions(data(), readOnly | QFile::WriteOwner);
}

TEST_F(JobsSettingTest, AUserFileThatCannotBeWrittenIsReported) {
    // The configuration folder's place is taken by a file: there is no folder to write into.
    QFile blocker(path("config"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QString error;
    EXPECT_FALSE(writeJobsSetting(user(), 4, &error));
    EXPECT_FALSE(error.isEmpty());

    // settings.ini is a folder: it cannot be read, and is not replaced; the default holds.
    writeSettings(data(), "[Batch]\r\nJobs=6\r\n");
    ASSERT_TRUE(QDir().mkpath(path("user/settings.ini")));
    error.clear();
    EXPECT_FALSE(writeJobsSetting(path("user"), 4, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(QFileInfo(path("user/settings.ini")).isDir());
    EXPECT_EQ(readJobsSetting(path("user"), data()), 6);

    // No user folder known: nothing is written anywhere, the working folder included.
    error.clear();
    EXPECT_FALSE(writeJobsSetting(QString(), 4, &error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
