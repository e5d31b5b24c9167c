#pragma once

#include "ui/output/JobEdit.h"

#include <QGroupBox>

class QCheckBox;
class QComboBox;
class QLabel;
class QRadioButton;

namespace vx::ui {

class JobDocument;
class NumberBox;

// gbResize: the resize preset, Pixels or Percents with the width and height, the aspect ratio
// and the resolution. The remembered sizes of each mode are JobSettings members too.
class ResizePanel : public QGroupBox {
    Q_OBJECT
public:
    ResizePanel(JobDocument& document, QWidget* parent);

    void showSettings();

private:
    NumberBox* sizeBox(const char* name, const char* up, const char* down,
                       QString JobSettings::*member);

    JobEdit edit_;
    QComboBox* cboResize_;
    QRadioButton* rbPixel_;
    QRadioButton* rbPercent_;
    QCheckBox* chkAspectRatio_;
    NumberBox* txtCustomWidth_;
    NumberBox* txtCustomHeight_;
    NumberBox* txtDPI_;
    QList<QWidget*> sizeControls_; // enabled unless the preset is "Original Size"
};

} // namespace vx::ui
