/*
 * Builds the preview and properties panels of the photo step inside the given parent widget and
 * keeps them in step with the selected photo. A selection copies the item into current_ and asks
 * loader_ for its image. The loaded signal reaches showLoaded, which fills the five labels, sets
 * the viewer image and stores the pixel size in shownSize_. applyZoomRule reads shownSize_ and the
 * fitting check mark, and runs after each successful load and after each fitting menu choice.
 */
#include "ui/main/PhotoDetails.h"

#include "ui/widgets/PhotoViewer.h"

#include <QAction>
#include <QActionGroup>
#include <QDateTime>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

#include <cmath>

namespace vx::ui {

// The QObject is parented to the widget, and the two boxes and the menu are the widget's children
// too, so the widget's destruction ends all of them.
PhotoDetails::PhotoDetails(QWidget* parentWidget) : QObject(parentWidget) {
    gbPreview_ = new QGroupBox(QStringLiteral("Preview"), parentWidget);
    gbPreview_->setObjectName(QStringLiteral("gbPreview"));
    viewer_ = new PhotoViewer(gbPreview_);
    viewer_->setObjectName(QStringLiteral("PhotoViewer1"));
    // The viewer is 209 pixels, one less than actualSizeBound, so a photo under 210 on both sides
    // fits without scaling.
    viewer_->setFixedSize(209, 209);
    auto* previewLayout = new QVBoxLayout(gbPreview_);
    previewLayout->addWidget(viewer_, 0, Qt::AlignCenter);

    gbProperties_ = new QGroupBox(QStringLiteral("Properties"), parentWidget);
    gbProperties_->setObjectName(QStringLiteral("gbProperties"));
    auto* propertiesLayout = new QVBoxLayout(gbProperties_);
    auto label = [&](const char* name) {
        auto* l = new QLabel(gbProperties_);
        l->setObjectName(QString::fromLatin1(name));
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // A minimum width of 1 lets the layout make the label narrower than its text, so the text
        // wraps instead of widening the column.
        l->setMinimumWidth(1);
        l->setWordWrap(true); // a long date or name wraps inside the fixed column
        propertiesLayout->addWidget(l);
        return l;
    };
    lblName_ = label("lblName");
    lblFormat_ = label("lblFormat");
    lblSize_ = label("lblSize");
    lblDimension_ = label("lblDimension");
    lblLastModified_ = label("lblLastModified");
    // The captions without values stay until a photo has been read.
    setBareCaptions();

    menu_ = new QMenu(parentWidget);
    menu_->setObjectName(QStringLiteral("mnuPhotoPreviewMenu"));
    mnuZoomin_ = menu_->addAction(QStringLiteral("Zoom In"));
    mnuZoomin_->setObjectName(QStringLiteral("mnuZoomin"));
    mnuZoomOut_ = menu_->addAction(QStringLiteral("Zoom Out"));
    mnuZoomOut_->setObjectName(QStringLiteral("mnuZoomOut"));
    menu_->addSeparator();
    mnuZoomFull_ = menu_->addAction(QStringLiteral("Zoom Full"));
    mnuZoomFull_->setObjectName(QStringLiteral("mnuZoomFull"));
    mnuZoomFullAspectRatio_ = menu_->addAction(QStringLiteral("Zoom Full (aspect ratio)"));
    mnuZoomFullAspectRatio_->setObjectName(QStringLiteral("mnuZoomFullAspectRatio"));
    // Exactly one fitting entry carries the check mark; it lasts for the program run.
    auto* fitting = new QActionGroup(menu_);
    for (QAction* a : {mnuZoomFull_, mnuZoomFullAspectRatio_}) {
        a->setCheckable(true);
        fitting->addAction(a);
    }
    // Aspect-ratio fitting is the starting choice, because the group lets only one entry be
    // checked.
    mnuZoomFullAspectRatio_->setChecked(true);

    connect(mnuZoomin_, &QAction::triggered, viewer_, &PhotoViewer::zoomIn);
    connect(mnuZoomOut_, &QAction::triggered, viewer_, &PhotoViewer::zoomOut);
    // Both fitting entries re-run the rule on the photo on show, and the group has already moved
    // the check mark when triggered fires.
    connect(mnuZoomFull_, &QAction::triggered, this, &PhotoDetails::applyZoomRule);
    connect(mnuZoomFullAspectRatio_, &QAction::triggered, this, &PhotoDetails::applyZoomRule);
    connect(viewer_, &PhotoViewer::rightButtonReleased, menu_,
            [this](const QPoint& at) { menu_->popup(at); });
    connect(&loader_, &ViewerImageLoader::loaded, this, &PhotoDetails::showLoaded);
}

void PhotoDetails::setBareCaptions() {
    lblName_->setText(QStringLiteral("Name:"));
    lblFormat_->setText(QStringLiteral("Format:"));
    lblSize_->setText(QStringLiteral("Size:"));
    lblDimension_->setText(QStringLiteral("Dimensions:"));
    lblLastModified_->setText(QStringLiteral("Last Modified:"));
}

void PhotoDetails::showSelectedPhotoDetails(const PhotoItem* item) {
    // With no item, the pending load is cancelled so that a late result cannot refill the
    // captions.
    if (!item) {
        loader_.cancel();
        setBareCaptions();
        Q_EMIT detailsShown();
        return;
    }
    // The old request is dropped and the viewer emptied before current_ is replaced, since
    // showLoaded takes the name and format from current_ rather than from the result.
    clearDetailsViewer();
    current_ = *item;
    loader_.request(item->Path);
}

void PhotoDetails::clearDetailsViewer() {
    loader_.cancel();
    viewer_->clear();
    // An empty QSize is -1 by -1, so a fitting choice made now counts as small and picks
    // ActualSize.
    shownSize_ = {};
}

void PhotoDetails::showLoaded(const ViewerImageLoader::Loaded& result) {
    const QString name = current_.name();
    // A failed read still shows the name from current_, with N/A for everything else, and the
    // viewer stays empty.
    if (!result.ok) {
        lblName_->setText(QStringLiteral("Name: ") + name);
        lblFormat_->setText(QStringLiteral("Format: N/A"));
        lblSize_->setText(QStringLiteral("Size: N/A"));
        lblDimension_->setText(QStringLiteral("Dimensions: N/A"));
        lblLastModified_->setText(QStringLiteral("Last Modified: N/A"));
        Q_EMIT detailsShown();
        return;
    }
    const QFileInfo file(result.path);
    QString size = QStringLiteral("0");
    QString date;
    // The file is checked again here. If it has gone, the size stays "0" and the date stays empty,
    // while the dimensions still come from the decoded image.
    if (file.exists()) {
        size = formatSizeKB(file.size());
        date = QLocale().toString(file.lastModified(), QLocale::ShortFormat);
    }
    shownSize_ = QSize(result.width, result.height);
    viewer_->setImage(result.image);
    // The rule runs after setImage, so it works on the new image and on the shownSize_ just set.
    applyZoomRule();
    lblName_->setText(QStringLiteral("Name: ") + name);
    lblFormat_->setText(QStringLiteral("Format: ") + current_.format());
    lblSize_->setText(QStringLiteral("Size: ") + size + QStringLiteral(" KB"));
    lblDimension_->setText(
        QStringLiteral("Dimensions: %1 x %2").arg(result.width).arg(result.height));
    lblLastModified_->setText(QStringLiteral("Last Modified: ") + date);
    Q_EMIT detailsShown();
}

void PhotoDetails::applyZoomRule() {
    // Both sides must be under the bound. A 200 by 150 photo is shown at actual size; a 300 by 150
    // photo goes to Stretch or FitAspect, depending on the checked entry.
    const bool small =
        shownSize_.width() < actualSizeBound && shownSize_.height() < actualSizeBound;
    if (small)
        viewer_->setZoomMode(PhotoViewer::ActualSize);
    else if (mnuZoomFull_->isChecked())
        viewer_->setZoomMode(PhotoViewer::Stretch);
    else
        viewer_->setZoomMode(PhotoViewer::FitAspect);
}

QString PhotoDetails::formatSizeKB(qint64 bytes, const QLocale& locale) {
    // The value is rounded to hundredths of a KB first. 1000 bytes are 0.9765625 KB, or 97.65625
    // hundredths, which round to 98 and give "0.98".
    const double hundredths = std::round(double(bytes) / 1024.0 * 100.0);
    QLocale plain = locale;
    // Without the group separator, 1048576 bytes read "1024" rather than with a thousands mark.
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    QString text = plain.toString(hundredths / 100.0, 'f', 2);
    const QString point = plain.decimalPoint();
    // Up to two trailing zeros come off while a decimal point remains, and then a dangling point
    // goes. 1536 bytes give "1.50" and then "1.5"; 2048 bytes give "2.00", "2.0", "2." and finally
    // "2". The locale's own point is used, so a comma locale gives "1,5".
    if (text.endsWith(QStringLiteral("0")) && text.contains(point))
        text.chop(1);
    if (text.endsWith(QStringLiteral("0")) && text.contains(point))
        text.chop(1);
    // The chop uses the point's length because decimalPoint returns a string.
    if (text.endsWith(point))
        text.chop(point.size());
    return text;
}

} // namespace vx::ui
