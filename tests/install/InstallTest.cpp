// The installed program as a desktop sees it: `cmake --install` into a temporary prefix, then
// the desktop entry, icons, project file type, metainfo and manual pages are checked with the
// desktop's own tools, and the installed programs are run from there.

#include "core/batch/Job.h"
#include "core/persist/ProjectFile.h"
#include "platform/imaging/Effects.h"
#include "platform/imaging/Writers.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

using namespace vx;

namespace {

const QString appId = QStringLiteral("example.vellumix.VellumixPro");

struct Ran {
    int exitCode = -1;
    QString out;
    QString err;
};

Ran run(const QString& program, const QStringList& args,
        const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    Ran r;
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        r.err = QStringLiteral("did not finish: ") + program;
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

std::string text(const QString& s) {
    return s.toStdString();
}

QString tool(const char* name) {
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

class InstallTest : public ::testing::Test {
protected:
    // One install for all tests: it copies the whole program.
    static void SetUpTestSuite() {
        tmp_ = std::make_unique<QTemporaryDir>();
        const Ran installed = run(QStringLiteral(VELLUMIX_CMAKE),
                                  {QStringLiteral("--install"), QStringLiteral(VELLUMIX_BUILD_DIR),
                                   QStringLiteral("--prefix"), prefix()});
        installError_ = installed.exitCode == 0 ? QString() : installed.out + installed.err;
    }
    static void TearDownTestSuite() { tmp_.reset(); }

    void SetUp() override { ASSERT_TRUE(installError_.isEmpty()) << text(installError_); }

    static QString prefix() { return QDir(tmp_->path()).filePath(QStringLiteral("prefix")); }
    static QString installed(const QString& relative) { return QDir(prefix()).filePath(relative); }
    static QString scratch(const QString& name) {
        const QString folder = QDir(tmp_->path()).filePath(QStringLiteral("scratch"));
        QDir().mkpath(folder);
        return QDir(folder).filePath(name);
    }

    // A saved project whose one photo is a generated JPEG, writing into out/.
    static QString savedProject(const QString& name) {
        const QString photo = scratch(QStringLiteral("photo.jpg"));
        EXPECT_TRUE(imaging::writeImage(imaging::makeSamplePhoto(64, 48),
                                        QFile::encodeName(photo).toStdString(),
                                        imaging::OutputFormat::Jpeg)
                        .ok());
        Job job;
        job.settings = JobSettings::newProject(scratch(QStringLiteral("out")));
        job.photos.append(PhotoItem::fromPath(photo));
        const QString project = scratch(name);
        EXPECT_TRUE(SaveProject(job, project).ok);
        return project;
    }

    static inline std::unique_ptr<QTemporaryDir> tmp_;
    static inline QString installError_;
};

TEST_F(InstallTest, InstallsDesktopFilesIconsTypeAndManualPages) {
    QStringList expected = {
        "bin/vellumix",
        "bin/vellumix-batch",
        "share/Vellumix/notify.wav",
        "share/applications/" + appId + ".desktop",
        "share/metainfo/" + appId + ".metainfo.xml",
        "share/mime/packages/" + appId + ".xml",
        "share/icons/hicolor/scalable/apps/" + appId + ".svg",
    };
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        expected << QStringLiteral("share/icons/hicolor/%1x%1/apps/").arg(size) + appId + ".png";
    if (VELLUMIX_EXPECT_MAN_PAGES)
        expected << "share/man/man1/vellumix.1"
                 << "share/man/man1/vellumix-batch.1";
    for (const QString& file : expected)
        EXPECT_TRUE(QFileInfo(installed(file)).isFile()) << text(file);

    if (VELLUMIX_EXPECT_MAN_PAGES) {
        QFile page(installed("share/man/man1/vellumix-batch.1"));
        ASSERT_TRUE(page.open(QIODevice::ReadOnly));
        EXPECT_TRUE(page.readAll().contains("PROJECT.vlmx")); // made from the real --help
    }
}

TEST_F(InstallTest, DesktopEntryAndMetainfoValidate) {
    const QString validate = tool("desktop-file-validate");
    ASSERT_FALSE(validate.isEmpty()) << "desktop-file-validate (desktop-file-utils) is missing";
    const Ran desktop = run(validate, {installed("share/applications/" + appId + ".desktop")});
    EXPECT_EQ(desktop.exitCode, 0);
    EXPECT_EQ(desktop.out + desktop.err, QString()); // not even hints

    const QString appstream = tool("appstreamcli");
    if (appstream.isEmpty())
        GTEST_SKIP() << "appstreamcli is not installed";
    const Ran meta = run(appstream, {QStringLiteral("validate"), QStringLiteral("--no-net"),
                                     installed("share/metainfo/" + appId + ".metainfo.xml")});
    EXPECT_EQ(meta.exitCode, 0) << text(meta.out + meta.err);
}

TEST_F(InstallTest, ProjectFilesAreRecognisedByNameAndByContent) {
    const QString update = tool("update-mime-database");
    const QString query = tool("xdg-mime");
    if (update.isEmpty() || query.isEmpty())
        GTEST_SKIP() << "update-mime-database or xdg-mime is not installed";
    ASSERT_EQ(run(update, {installed("share/mime")}).exitCode, 0);

    const QString project = savedProject(QStringLiteral("job.vlmx"));
    const QString renamed = scratch(QStringLiteral("job backup copy"));
    QFile::remove(renamed);
    ASSERT_TRUE(QFile::copy(project, renamed));

    // Only the installed prefix and the system's own types: no user overrides.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_DIRS"),
               installed(QStringLiteral("share")) + QStringLiteral(":/usr/share"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), scratch(QStringLiteral("no-user-data")));
    env.remove(QStringLiteral("XDG_CURRENT_DESKTOP"));
    env.remove(QStringLiteral("DE"));
    for (const QString& file : {project, renamed}) {
        const Ran type =
            run(query, {QStringLiteral("query"), QStringLiteral("filetype"), file}, env);
        EXPECT_EQ(type.out.trimmed(), QStringLiteral("application/x-vellumix-project"))
            << text(file + type.err);
    }
}

TEST_F(InstallTest, InstalledBatchCommandRunsAProject) {
    const QString project = savedProject(QStringLiteral("batch.vlmx"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("VELLUMIX_DATA_DIR"));
    const Ran batch = run(installed("bin/vellumix-batch"), {project}, env);
    EXPECT_EQ(batch.exitCode, 0) << text(batch.out + batch.err);
    EXPECT_TRUE(QFileInfo(scratch(QStringLiteral("out/photo.jpg"))).isFile()) << text(batch.out);

    const Ran version = run(installed("bin/vellumix-batch"), {QStringLiteral("--version")}, env);
    EXPECT_EQ(version.out, QStringLiteral("vellumix-batch (Vellumix Pro) " VELLUMIX_VERSION "\n"));
}

TEST_F(InstallTest, InstalledProgramFindsItsDataFolderUnaided) {
    const Ran version = run(installed("bin/vellumix"), {QStringLiteral("--version")});
    EXPECT_EQ(version.out, QStringLiteral("vellumix (Vellumix Pro) " VELLUMIX_VERSION "\n"))
        << text(version.err);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("VELLUMIX_DATA_DIR"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_LOGGING_RULES"),
               QStringLiteral("vellumix.app.startup.info=true"));
    QProcess program;
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(installed("bin/vellumix"), {});
    ASSERT_TRUE(program.waitForStarted());
    QString log;
    // The splash shows for 2.5 s before the main window is set up.
    for (int waited = 0; waited < 60000 && !log.contains(QStringLiteral("main window shown"));
         waited += 200) {
        program.waitForReadyRead(200);
        log += QString::fromLocal8Bit(program.readAll());
    }
    program.kill();
    program.waitForFinished();
    ASSERT_TRUE(log.contains(QStringLiteral("main window shown"))) << text(log);
    EXPECT_TRUE(log.contains(QDir::cleanPath(installed(QStringLiteral("share/Vellumix")))))
        << text(log);
}

} // namespace
