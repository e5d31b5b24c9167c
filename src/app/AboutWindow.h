#pragma once

#include <QDialog>

namespace vx::app {

// frmAbout: the program's picture and a link to its web site, centred on the main window.
class AboutWindow : public QDialog {
    Q_OBJECT
public:
    explicit AboutWindow(QWidget* owner);
};

} // namespace vx::app
