/*
 * Builds the modal About dialog. The program's picture is pinned to the top left, beside a column
 * with a word-wrapped title, the version and a description, and a link that opens in the system
 * browser. An OK button accepts the dialog. The width is fixed at 400, and the height comes from
 * the finished layout.
 */
#include "app/AboutWindow.h"

#include "ui/widgets/Icons.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace vx::app {

// The customized hint keeps only the title and the close button. The fixed-size hint gives a
// non-resizable frame on Windows.
AboutWindow::AboutWindow(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About Vellumix Pro..."));

    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("imgAbout"));
    picture->setPixmap(ui::programPicture(80));
    // QStringLiteral wraps VELLUMIX_VERSION at compile time, so the macro has to expand to a
    // string literal.
    auto* text =
        new QLabel(QStringLiteral("<h2>Vellumix Pro</h2>"
                                  "<p>Version %1</p>"
                                  "<p>A batch photo processor: convert, rename, resize and "
                                  "filter many photos in one run.</p>")
                       .arg(QStringLiteral(VELLUMIX_VERSION)),
                   this);
    text->setWordWrap(true);
    auto* link = new QLabel(
        QStringLiteral("<a href='https://vellumix.example/'>vellumix.example</a>"), this);
    link->setObjectName(QStringLiteral("lblWebSite"));
    link->setOpenExternalLinks(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* right = new QVBoxLayout;
    right->addWidget(text);
    right->addWidget(link);
    auto* top = new QHBoxLayout;
    top->addWidget(picture, 0, Qt::AlignTop);
    // Stretch 1 gives the text column all the spare width, while the picture keeps its own size.
    top->addLayout(right, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(buttons);
    // The height is read after the layout is fully built so that it covers every row.
    setFixedSize(400, sizeHint().height());
}

} // namespace vx::app
