#pragma once

#include "core/batch/OutputFormats.h"
#include "ui/output/JobEdit.h"

#include <QStackedWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QRadioButton;
class QSlider;

namespace vx::ui {

// The option groups below the format list, one page per group of the format table (an empty
// page for the formats without options). Only the page of the chosen format is shown.
class FormatOptions : public QStackedWidget {
    Q_OBJECT
public:
    FormatOptions(JobEdit edit, QWidget* parent);

    // Shows the settings: the page of the format, every control's value and what it enables.
    void showSettings();
    // The group box of a group (nullptr for OutputOptionGroup::None).
    QWidget* groupBox(OutputOptionGroup group) const;

private:
    QWidget* buildJpeg();
    QWidget* buildJpeg2000();
    QWidget* buildTiff();
    QWidget* buildGif();
    QWidget* buildPdf();
    QWidget* buildPng();
    QWidget* buildExr();
    // The web formats' groups (WebP, AVIF, JPEG XL, HEIC), one row of webGroups each.
    QWidget* buildWeb(OutputOptionGroup group);

    // The controls bound to one member each. A slider without a value label member shows its
    // number.
    QSlider* slider(QWidget* box, const char* name, int JobSettings::*member, QLabel** value,
                    const char* valueName, QString JobSettings::*label);
    QComboBox* list(QWidget* box, const char* name, int JobSettings::*member);
    QRadioButton* radio(QWidget* box, const char* name, const QString& caption,
                        bool JobSettings::*member);
    QCheckBox* check(QWidget* box, const char* name, const QString& caption,
                     bool JobSettings::*member);

    JobEdit edit_;
    QHash<int, QWidget*> pages_; // by OutputOptionGroup
    QList<std::function<void()>> shows_;
    QLabel* lblTIFFQuality_ = nullptr;
    QSlider* sldTIFFQuality_ = nullptr;
    QLabel* lblTIFFQualityRate_ = nullptr;
    QLabel* lblFrameInterval_ = nullptr;
    QComboBox* cboGIFFrameInterval_ = nullptr;
};

} // namespace vx::ui
