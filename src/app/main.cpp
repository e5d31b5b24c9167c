#include "app/StartUp.h"

#include "ui/main/Icons.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VellumixPro"));
    QApplication::setWindowIcon(vx::ui::programIcon());
    // The program ends through the shutdown timer, a second after the main window's close.
    app.setQuitOnLastWindowClosed(false);

    vx::app::StartUp startUp(app.arguments().mid(1), {});
    startUp.start();
    return app.exec();
}
