#pragma once

// Helpers shared by the window tests (header only: every tests/ui/*.cpp is its own program).

#include "ui/widgets/FileDialogs.h"
#include "ui/main/MainWindow.h"

#include <QApplication>
#include <QColor>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace vx::test {

// A PNG of the given size with a gradient, written by Qt's PNG encoder.
inline QString writePng(const QString& path, int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 255 / width, y * 255 / height, 120));
    image.save(path, "PNG");
    return path;
}

inline QString writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

// File dialogs that answer from queues the test fills; an empty queue answers "cancelled".
struct ScriptedDialogs {
    QList<QStringList> photoAnswers;
    QStringList folderAnswers;
    QStringList openAnswers;
    QStringList saveAnswers;
    int photoDialogs = 0;
    int saveDialogs = 0;
    int openDialogs = 0;

    ui::FileDialogs dialogs() {
        ui::FileDialogs d;
        d.openPhotos = [this](QWidget*, const QString&, const QStringList&) {
            ++photoDialogs;
            return photoAnswers.isEmpty() ? QStringList() : photoAnswers.takeFirst();
        };
        d.chooseFolder = [this](QWidget*, const QString&) {
            return folderAnswers.isEmpty() ? QString() : folderAnswers.takeFirst();
        };
        d.openProject = [this](QWidget*, const QStringList&) {
            ++openDialogs;
            return openAnswers.isEmpty() ? QString() : openAnswers.takeFirst();
        };
        d.saveProject = [this](QWidget*, const QStringList&) {
            ++saveDialogs;
            return saveAnswers.isEmpty() ? QString() : saveAnswers.takeFirst();
        };
        return d;
    }
};

inline std::unique_ptr<ui::MainWindow>
makeMainWindow(ScriptedDialogs& scripted, const QString& dataFolder, const QString& outputFolder) {
    ui::MainWindowSetup setup;
    setup.programFolder = dataFolder;
    setup.settingsFolder = dataFolder;
    setup.defaultOutputFolder = outputFolder;
    setup.dialogs = scripted.dialogs();
    auto w = std::make_unique<ui::MainWindow>(std::move(setup));
    w->setProcessStartDelay(10);
    return w;
}

// Answers the next modal window that appears: finds it, records its text, and clicks the button
// with the given text (a QMessageBox) or the child button with the given object name.
struct ModalAnswer {
    QString seenTitle;
    QString seenText;
    QString seenObjectName;
    bool answered = false;
};

inline void answerNextModal(std::shared_ptr<ModalAnswer> record, std::function<void(QWidget*)> act,
                            int attempts = 200) {
    QTimer::singleShot(10, [record, act, attempts] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) {
            if (attempts > 0)
                answerNextModal(record, act, attempts - 1);
            return;
        }
        record->seenTitle = modal->windowTitle();
        record->seenObjectName = modal->objectName();
        if (auto* box = qobject_cast<QMessageBox*>(modal))
            record->seenText = box->text();
        record->answered = true;
        act(modal);
    });
}

inline std::shared_ptr<ModalAnswer> answerMessageBox(QMessageBox::StandardButton button) {
    auto record = std::make_shared<ModalAnswer>();
    answerNextModal(record, [button](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal))
            box->button(button)->click();
        else
            modal->close();
    });
    return record;
}

// Maximises a window; on a platform without a real screen (offscreen) it gets 1280 x 800.
inline void maximise(QWidget* window) {
    QRect screen = window->screen()->availableGeometry();
    if (screen.width() < 1024)
        screen = QRect(0, 0, 1280, 800);
    window->showMaximized();
    QApplication::processEvents();
    if (window->width() < screen.width() - 40)
        window->setGeometry(screen);
    QTest::qWait(50);
}

// Saves a picture of a window for the README when VELLUMIX_SCREENSHOT_DIR is set.
inline void screenshot(QWidget* window, const QString& name) {
    const QString dir = qEnvironmentVariable("VELLUMIX_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    QApplication::processEvents();
    window->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace vx::test
