#include "app/StartUp.h"

#include "platform/imaging/Image.h"
#include "ui/widgets/Icons.h"

#include <QApplication>

#include <cstdio>
#include <cstring>

namespace {

// Answered before any window system is touched, so that they work without a display (the
// manual page is generated from them at build time).
bool answerInfoOption(const char* option) {
    if (std::strcmp(option, "--version") == 0) {
        std::printf("vellumix (Vellumix Pro) %s\n", VELLUMIX_VERSION);
        return true;
    }
    if (std::strcmp(option, "--help") == 0 || std::strcmp(option, "-h") == 0) {
        std::printf(
            "Usage: vellumix [PROJECT.vlmx | PHOTO...]\n"
            "Batch photo processor: collect photos into a job, build a chain of filters with\n"
            "live previews, choose how outputs are named, resized and encoded, and run the\n"
            "batch.\n"
            "\n"
            "  PROJECT.vlmx  open this saved job at start\n"
            "  PHOTO...      start a new job with these photos in its list\n"
            "  --help        show this help and exit\n"
            "  --version     show the version and exit\n"
            "\n"
            "Fixed files (the completion sound, the skin, the help page) are read from the\n"
            "data folder: $VELLUMIX_DATA_DIR when set, otherwise share/Vellumix beside the\n"
            "installed program. Saved jobs run without windows with vellumix-batch(1).\n");
        return true;
    }
    return false;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc == 2 && answerInfoOption(argv[1]))
        return 0;

    vx::imaging::startImaging(); // before any thread
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VellumixPro"));
    QApplication::setWindowIcon(vx::ui::programIcon());
    // The program ends through the shutdown timer, a second after the main window's close.
    app.setQuitOnLastWindowClosed(false);

    vx::app::StartUp startUp(app.arguments().mid(1), {});
    startUp.start();
    return app.exec();
}
