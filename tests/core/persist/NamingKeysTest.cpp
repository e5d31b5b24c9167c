// The project keys of the date taken, the time taken and the kept subfolders: saved and loaded
// like every key, and a project saved before they existed still does what it did.

#include "core/batch/SettingsChanges.h"
#include "core/persist/ProjectFile.h"
#include "support/QtPrinters.h"
#include "support/TempDir.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace vx;

namespace {

class NamingKeysTest : public vx::test::TempDirTest {
protected:
    QByteArray readFile(const QString& p) {
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
    void writeFile(const QString& p, const QByteArray& bytes) {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static JobSettings withNewKeys() {
        JobSettings s = JobSettings::newProject("/out");
        s.rbCurrentDate = false;
        s.rbTakenDate = true;
        s.rbCurrentTime = false;
        s.rbTakenTime = true;
        s.chkKeepFolders = true;
        return s;
    }
};

TEST_F(NamingKeysTest, RoundTrip) {
    Job saved;
    saved.settings = withNewKeys();
    ASSERT_TRUE(SaveProject(saved, path("new.vlmx")).ok);
    const QByteArray text = readFile(path("new.vlmx"));
    for (const char* line : {"[frmDate]\r\nrbPhotoDate=False\r\nrbCurrentDate=False\r\n"
                             "cboFormat=1\r\nrbTakenDate=True\r\n",
                             "[frmTime]\r\nrbPhotoTime=False\r\nrbCurrentTime=False\r\n"
                             "rbTakenTime=True\r\n",
                             "chkKeepFolders=1\r\n"})
        EXPECT_TRUE(text.contains(line)) << line;

    Job loaded;
    loaded.settings = JobSettings::programStart("/home/u/Vellumix");
    const ProjectLoadResult r = openProject(loaded, path("new.vlmx"));
    ASSERT_TRUE(r.complete()) << r.describe(path("new.vlmx")).toStdString();
    EXPECT_EQ(loaded.settings, saved.settings);
    EXPECT_FALSE(loaded.ProjectModified);
}

// A project of before: no new keys. Whatever the job had before loading, the file's own choices
// hold and the new options are off, as they were when it was saved.
TEST_F(NamingKeysTest, ProjectsWithoutTheKeysBehaveAsBefore) {
    Job old;
    old.settings = JobSettings::newProject("/out");
    old.settings.rbCurrentDate = false;
    old.settings.rbPhotoDate = true;
    ASSERT_TRUE(SaveProject(old, path("old.vlmx")).ok);
    QByteArray text = readFile(path("old.vlmx"));
    for (const char* key :
         {"rbTakenDate=False\r\n", "rbTakenTime=False\r\n", "chkKeepFolders=0\r\n"}) {
        ASSERT_TRUE(text.contains(key)) << key;
        text.replace(key, "");
    }
    writeFile(path("old.vlmx"), text);

    Job loaded;
    loaded.settings = withNewKeys(); // the job open before
    const ProjectLoadResult r = openProject(loaded, path("old.vlmx"));
    ASSERT_TRUE(r.complete()) << r.describe(path("old.vlmx")).toStdString();
    EXPECT_EQ(loaded.settings, old.settings);
    EXPECT_TRUE(loaded.settings.rbPhotoDate && !loaded.settings.rbTakenDate);
    EXPECT_TRUE(loaded.settings.rbCurrentTime && !loaded.settings.rbTakenTime);
    EXPECT_FALSE(loaded.settings.chkKeepFolders);
}

TEST_F(NamingKeysTest, NewResetsThemAndCancelGoesBackToCurrent) {
    Job job;
    job.settings = withNewKeys();
    NewProject(job, "/out");
    EXPECT_EQ(job.settings, JobSettings::newProject("/out"));

    JobSettings s = withNewKeys();
    EXPECT_TRUE(useCurrentDate(s));
    EXPECT_TRUE(s.rbCurrentDate && !s.rbTakenDate && !s.rbPhotoDate);
    EXPECT_TRUE(useCurrentTime(s));
    EXPECT_TRUE(s.rbCurrentTime && !s.rbTakenTime && !s.rbPhotoTime);
}

} // namespace
