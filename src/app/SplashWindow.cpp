/*
 * Builds a frameless splash window from a blue gradient, the program's picture, the name, a
 * tagline, and a link that opens externally. It is fixed at 420 x 300 and centred on the primary
 * screen's free area. Its single-shot timer is only set up here. The caller starts it, and its
 * timeout emits elapsed once.
 */
#include "app/SplashWindow.h"

#include "ui/widgets/Icons.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

namespace vx::app {

SplashWindow::SplashWindow(int intervalMs)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("frmSplash"));
    // Without this attribute, a plain QWidget does not paint the stylesheet's #frmSplash
    // background.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral(
        "#frmSplash { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #2f6fc4, "
        "stop:1 #173a70); border: 1px solid #0e2547; }"
        "QLabel { color: white; } QLabel#lblVersion { color: #cfdcf2; }"));

    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("imgSplash"));
    picture->setPixmap(ui::programPicture(96));
    picture->setAlignment(Qt::AlignCenter);
    auto* name =
        new QLabel(QStringLiteral("<span style='font-size:22pt'>Vellumix <b>Pro</b></span>"), this);
    name->setAlignment(Qt::AlignCenter);
    auto* tagline = new QLabel(QStringLiteral("Batch photo processing"), this);
    // The lblVersion name makes the stylesheet's lighter colour apply to the tagline.
    tagline->setObjectName(QStringLiteral("lblVersion"));
    tagline->setAlignment(Qt::AlignCenter);
    auto* link = new QLabel(
        QStringLiteral(
            "<a style='color:#ffd27a' href='https://vellumix.example/'>vellumix.example</a>"),
        this);
    link->setObjectName(QStringLiteral("lblWebSite"));
    link->setOpenExternalLinks(true);
    link->setAlignment(Qt::AlignCenter);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(30, 30, 30, 20);
    layout->addWidget(picture);
    layout->addWidget(name);
    layout->addWidget(tagline);
    // The stretch takes the spare height, pushing the link down to the bottom margin.
    layout->addStretch();
    layout->addWidget(link);
    setFixedSize(420, 300);
    // rect() already has the fixed size here. With no primary screen, the window system chooses
    // the position.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    timer1_.setObjectName(QStringLiteral("Timer1"));
    timer1_.setInterval(intervalMs);
    timer1_.setSingleShot(true);
    connect(&timer1_, &QTimer::timeout, this, &SplashWindow::elapsed);
}

} // namespace vx::app
