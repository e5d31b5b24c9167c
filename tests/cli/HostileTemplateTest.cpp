// A project whose name template tries to leave the output folder: vellumix-batch writes every
// output inside the folder, under the name without the refused characters.

#include "core/batch/Job.h"
#include "core/persist/ProjectFile.h"
#include "platform/imaging/Effects.h"
#include "platform/imaging/Writers.h"
#include "support/QtPrinters.h"
#include "support/TempDir.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

using namespace vx;
namespace im = vx::imaging;

namespace {

class HostileTemplateTest : public vx::test::TempDirTest {};

QStringList filesBelow(const QString& root) {
    QStringList files;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(root).relativeFilePath(it.next());
    files.sort();
    return files;
}

} // namespace

TEST_F(HostileTemplateTest, NoOutputLandsOutsideTheOutputFolder) {
    // The project file is written by hand, as an attacker would: the template box's rules
    // never ran on it.
    ASSERT_TRUE(QDir().mkpath(path("job/in")));
    ASSERT_TRUE(QDir().mkpath(path("job/out")));
    const QString photo = path("job/in/beach.png");
    ASSERT_TRUE(im::writeImage(im::makeSamplePhoto(20, 10), QFile::encodeName(photo).toStdString(),
                               im::OutputFormat::Png)
                    .ok());
    struct Case {
        const char* tmpl;
        const char* written; // below job/out
    } cases[] = {
        {"../../[OriginalName]", "....beach.png"},
        {"..\\..\\x[Counter]", "....x01.png"},
        {"/tmp/[OriginalName]", "tmpbeach.png"},
        {"..", "..(01).png"},
    };
    for (const Case& c : cases) {
        QDir(path("job/out")).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(path("job/out")));
        Job job;
        job.settings = JobSettings::newProject(path("job/out"));
        job.settings.cboPhotoFormat = 6;
        job.settings.cboRename = 1;
        job.settings.txtCustomName = QStringLiteral("[OriginalName]");
        job.photos.append(PhotoItem::fromPath(photo));
        const QString project = path("job/hostile.vlmx");
        ASSERT_TRUE(SaveProject(job, project).ok);
        QFile f(project);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QByteArray text = f.readAll();
        f.close();
        text.replace("txtCustomName=[OriginalName]", QByteArray("txtCustomName=") + c.tmpl);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        f.close();

        QProcess p;
        p.start(VELLUMIX_BATCH_EXE, {"--on-exists=replace", project});
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0) << c.tmpl << "\n" << p.readAllStandardError().toStdString();
        EXPECT_EQ(filesBelow(path("job")),
                  QStringList({"hostile.vlmx", "in/beach.png", "out/" + QString(c.written)}))
            << c.tmpl;
        EXPECT_EQ(filesBelow(path("")).size(), 3) << c.tmpl;
    }
}
