/*
 * Carries out the batch's completion actions on the desktop: it opens a folder or address with its
 * default handler and plays notify.wav from the settings folder. A failure is logged only at debug
 * level and is not reported to the caller.
 */
#include "ui/batch/DesktopActions.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSoundEffect>
#include <QUrl>

namespace vx::ui {

Q_LOGGING_CATEGORY(lcDesktop, "vellumix.ui.desktop")

bool DesktopActions::openWithDesktop(const QString& pathOrUrl) {
    // A string containing "://" is taken as an address with a scheme; anything else is treated as
    // a local path.
    const QUrl url = pathOrUrl.contains(QStringLiteral("://")) ? QUrl(pathOrUrl)
                                                               : QUrl::fromLocalFile(pathOrUrl);
    const bool ok = QDesktopServices::openUrl(url);
    if (!ok)
        qCDebug(lcDesktop) << "no handler opened" << pathOrUrl;
    return ok;
}

void DesktopActions::openOutputFolder(const QString& folder) {
    openWithDesktop(folder);
}

void DesktopActions::playNotifySound() {
    const QString path = settingsFolder_ + QStringLiteral("/notify.wav");
    if (!QFileInfo(path).isFile()) {
        qCDebug(lcDesktop) << "no sound file" << path;
        return;
    }
    // One effect for the program run, so that closing the batch window does not cut the sound.
    static QSoundEffect* effect = [] {
        auto* e = new QSoundEffect(QCoreApplication::instance());
        e->setVolume(0.8f);
        return e;
    }();
    // The source is set again on every call, so a notify.wav replaced during the run is used on
    // the next play.
    effect->setSource(QUrl::fromLocalFile(path));
    effect->play();
}

} // namespace vx::ui
