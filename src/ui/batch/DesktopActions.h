#pragma once

#include "core/batch/BatchObserver.h"

#include <QString>

namespace vx::ui {

// The completion actions on the desktop: the output folder opens in the desktop's file
// manager, notify.wav plays once without blocking. Both fail silently (no handler, no sound
// device, missing file). Call on the user-interface thread.
class DesktopActions : public BatchCompletionActions {
public:
    explicit DesktopActions(QString settingsFolder) : settingsFolder_(std::move(settingsFolder)) {}

    void openOutputFolder(const QString& folder) override;
    void playNotifySound() override;

    // Opens a file, folder or web address with the desktop's default handler.
    static bool openWithDesktop(const QString& pathOrUrl);

private:
    QString settingsFolder_;
};

} // namespace vx::ui
