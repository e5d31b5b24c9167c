#include "core/persist/ProjectFile.h"
#include "support/QtPrinters.h"
#include "support/TempDir.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

using namespace vx;

namespace {

struct CliRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// vellumix-batch as a user runs it.
CliRun runBatch(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral(VELLUMIX_BATCH_EXE), args);
    EXPECT_TRUE(p.waitForFinished(60000));
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

class ResaveTest : public vx::test::TempDirTest {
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
    // A job the program saved, with a photo whose path needs care and filters with colons.
    QString savedProject() {
        const QString photo = path(u"Fotos [1]: ä;b.jpg"_qs);
        writeFile(photo, "");
        Job job;
        job.settings = JobSettings::programStart("/home/u/Vellumix");
        job.settings.cboPhotoFormat = 6;
        job.settings.cboResize = 1;
        job.settings.txtCustomWidth = "1234";
        job.photos = {PhotoItem::fromPath(photo)};
        job.filters = {{"Watermark", true, "/logos/a:b.png;50"}, {"Rotate", false, "90"}};
        const QString p = path("in.vlmx");
        EXPECT_TRUE(SaveProject(job, p).ok);
        return p;
    }
};

TEST_F(ResaveTest, SavedProjectComesBackByteForByte) {
    const QString in = savedProject();
    const CliRun r = runBatch({"--resave", in, path("out.vlmx")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(readFile(path("out.vlmx")), readFile(in));
}

TEST_F(ResaveTest, HandEditedProjectIsNormalised) {
    QByteArray text = readFile(savedProject());
    text.replace("\r\n", "\n");
    text.replace("rbPNG24=True", "RBPNG24 = \"true\"");
    text.replace("cboResize=1", "cboResize=9"); // a preset; the file's width still wins
    writeFile(path("edited.vlmx"), "\xEF\xBB\xBF" + text);
    const CliRun r = runBatch({"--resave", path("edited.vlmx"), path("out.vlmx")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QByteArray out = readFile(path("out.vlmx"));
    EXPECT_TRUE(out.contains("\r\nrbPNG24=True\r\n"));
    EXPECT_TRUE(out.contains("\r\ncboResize=9\r\n"));
    EXPECT_TRUE(out.contains("\r\ntxtCustomWidth=1234\r\n"));
    EXPECT_TRUE(out.contains("lstFilter0=Watermark:True:/logos/a:b.png;50\r\n"));
}

TEST_F(ResaveTest, UnloadableProjectWritesNothing) {
    QByteArray text = readFile(savedProject());
    text.replace("cboPhotoFormat=6", "cboPhotoFormat=99");
    writeFile(path("bad.vlmx"), text);
    const struct {
        QString in;
        QString mustName;
    } cases[] = {
        {path("bad.vlmx"), "cboPhotoFormat"},
        {path("missing.vlmx"), "File not found"},
    };
    for (const auto& c : cases) {
        const CliRun r = runBatch({"--resave", c.in, path("out.vlmx")});
        EXPECT_EQ(r.exitCode, 2);
        const QStringList lines = r.err.trimmed().split('\n');
        EXPECT_EQ(lines.size(), 1) << r.err.toStdString();
        EXPECT_TRUE(lines.first().contains(c.in)) << r.err.toStdString();
        EXPECT_TRUE(lines.first().contains(c.mustName)) << r.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(path("out.vlmx")));
    }
}

TEST_F(ResaveTest, HelpAndWrongArguments) {
    const CliRun help = runBatch({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.contains("--resave IN.vlmx OUT.vlmx"));
    EXPECT_EQ(runBatch({"--resave", path("in.vlmx")}).exitCode, 2);
    const CliRun unwritable =
        runBatch({"--resave", savedProject(), path("no/such/folder/out.vlmx")});
    EXPECT_EQ(unwritable.exitCode, 1);
    EXPECT_TRUE(unwritable.err.contains("no/such/folder/out.vlmx"));
}

} // namespace
