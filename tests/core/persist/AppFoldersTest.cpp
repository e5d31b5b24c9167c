#include "core/persist/AppFolders.h"
#include "support/QtPrinters.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace vx;

namespace {

class AppFoldersTest : public vx::test::TempDirTest {
protected:
    void writeSettings(const QByteArray& text) {
        QFile f(path("settings.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
};

TEST_F(AppFoldersTest, IsVistaOnlyForExactlyOne) {
    EXPECT_FALSE(readLargerLayout(tmp.path())); // no file at all
    const std::pair<QByteArray, bool> cases[] = {
        {"[WinVista]\r\nisVista=1\r\n", true},     {"[winvista]\r\nISVISTA = 1 \r\n", true},
        {"[WinVista]\r\nisVista=true\r\n", false}, {"[WinVista]\r\nisVista=01\r\n", false},
        {"[Other]\r\nisVista=1\r\n", false},
    };
    for (const auto& [text, expected] : cases) {
        writeSettings(text);
        EXPECT_EQ(readLargerLayout(tmp.path()), expected) << text.toStdString();
    }
}

TEST_F(AppFoldersTest, ReadSettingKeeps99Characters) {
    writeSettings("[S]\r\nk=" + QByteArray(150, 'v') + "\r\n");
    EXPECT_EQ(ReadSetting(tmp.path(), "S", "k"), QString(99, u'v'));
    EXPECT_EQ(ReadSetting(tmp.path(), "S", "absent"), "");
}

TEST_F(AppFoldersTest, DataFolderFromTheEnvironmentIsCreated) {
    const QByteArray old = qgetenv("VELLUMIX_DATA_DIR");
    const QString data = path("share/Vellumix");
    qputenv("VELLUMIX_DATA_DIR", data.toUtf8());
    EXPECT_EQ(setLogPath(), data);
    EXPECT_TRUE(QDir(data).exists());
    EXPECT_EQ(setLogPath(), data); // a second start finds it and goes on

    const AppFolders f = AppFolders::atStart();
    EXPECT_EQ(f.strLogFolder, data);
    EXPECT_EQ(f.SettingsFolder, data);
    if (old.isNull())
        qunsetenv("VELLUMIX_DATA_DIR");
    else
        qputenv("VELLUMIX_DATA_DIR", old);
}

TEST(AppFolders, DefaultOutputFolderIsInHome) {
    EXPECT_EQ(defaultOutputFolder(), QDir::homePath() + "/Vellumix");
}

} // namespace
