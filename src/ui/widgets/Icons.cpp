/*
 * Maps command and icon ids to icon files compiled into the program's resources, and draws the
 * program's own picture with QPainter. iconById looks the id up in a static table, then loads the
 * 16 and 32 pixel PNG files of that base name into one QIcon. Several ids share a base name and so
 * share files. programPicture paints a rounded tile with nested circles, all positioned as
 * fractions of the size. programIcon gathers four sizes of that picture into one icon.
 */
#include "ui/widgets/Icons.h"

#include "ui/widgets/CommandIds.h"

#include <QHash>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QString>

namespace vx::ui {

namespace {

// Icon ids to the base names of the files in data/icons (GNOME Adwaita symbolic set).
const QHash<int, QString>& iconNames() {
    // A function-local static is built once, on the first call, and shared after that. Keys from
    // the two enums cannot collide, because IconId ends at 1020 and CommandId starts at 1024.
    static const QHash<int, QString> names = {
        {iconOutput, QStringLiteral("output")},
        {iconProcess, QStringLiteral("process")},
        {iconPhotos, QStringLiteral("photos")},
        {iconFilters, QStringLiteral("filters")},
        {iconAdd, QStringLiteral("add")},
        {iconRemove, QStringLiteral("remove")},
        {iconPreviewLeft, QStringLiteral("previous")},
        {iconPreviewRight, QStringLiteral("next")},
        {iconRenameAdd, QStringLiteral("add")},
        {cmdHelp, QStringLiteral("help")},
        {cmdTutorials, QStringLiteral("tutorials")},
        {cmdWebSite, QStringLiteral("web")},
        {cmdAbout, QStringLiteral("about")},
        {cmdOpenOutputFolder, QStringLiteral("output-folder")},
        {cmdExit, QStringLiteral("exit")},
        {cmdStep1, QStringLiteral("photos")},
        {cmdStep2, QStringLiteral("filters")},
        {cmdStep3, QStringLiteral("output")},
        {cmdProcessStep, QStringLiteral("process")},
        {cmdProcessNow, QStringLiteral("process")},
        {cmdNew, QStringLiteral("new")},
        {cmdOpen, QStringLiteral("open")},
        {cmdSave, QStringLiteral("save")},
        {cmdSaveAs, QStringLiteral("save-as")},
    };
    return names;
}

} // namespace

QIcon iconById(int id, int size) {
    // value() returns an empty string for an id that is not in the table, and that empty name is
    // what turns an unknown id into a null icon.
    const QString name = iconNames().value(id);
    if (name.isEmpty())
        return {};
    // Both drawn sizes go into the icon so that Qt picks the sharper one for any size.
    QIcon icon;
    const QString small = QStringLiteral(":/icons/%1-16.png").arg(name);
    const QString large = QStringLiteral(":/icons/%1-32.png").arg(name);
    // The requested size only decides which of the two files is added first. For 16 or less, the
    // 16 pixel file comes first.
    if (size <= 16) {
        icon.addFile(small, QSize(16, 16));
        icon.addFile(large, QSize(32, 32));
    } else {
        icon.addFile(large, QSize(32, 32));
        icon.addFile(small, QSize(16, 16));
    }
    return icon;
}

QPixmap programPicture(int size) {
    // A rounded tile with a lens: drawn here so that it scales to any size.
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Every position is a fraction of the size. At 64 pixels, for example, the outer circle spans
    // 12.8 to 51.2 and the corner radius is 12.8.
    const qreal s = size;
    QLinearGradient tile(0, 0, 0, s);
    tile.setColorAt(0, QColor(0x3a, 0x7b, 0xd5));
    tile.setColorAt(1, QColor(0x1c, 0x3f, 0x7a));
    p.setPen(Qt::NoPen);
    p.setBrush(tile);
    p.drawRoundedRect(QRectF(0, 0, s, s), s * 0.2, s * 0.2);
    p.setBrush(QColor(255, 255, 255, 235));
    p.drawEllipse(QRectF(s * 0.2, s * 0.2, s * 0.6, s * 0.6));
    QLinearGradient lens(0, s * 0.28, 0, s * 0.72);
    lens.setColorAt(0, QColor(0xf6, 0xa8, 0x2b));
    lens.setColorAt(1, QColor(0xd9, 0x4a, 0x1e));
    p.setBrush(lens);
    p.drawEllipse(QRectF(s * 0.3, s * 0.3, s * 0.4, s * 0.4));
    p.setBrush(QColor(255, 255, 255, 200));
    // A small circle placed up and to the left of the lens centre, which lies at 0.5.
    p.drawEllipse(QRectF(s * 0.38, s * 0.36, s * 0.1, s * 0.1));
    return pixmap;
}

QIcon programIcon() {
    QIcon icon;
    for (int size : {16, 32, 64, 128})
        icon.addPixmap(programPicture(size));
    return icon;
}

} // namespace vx::ui
