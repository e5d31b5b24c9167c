#include "ui/filters/panels/SliderPanel.h"

#include "core/filters/FilterCatalogue.h"
#include "core/filters/FilterValue.h"

#include <QGridLayout>
#include <QLabel>
#include <QSlider>

#include <algorithm>

namespace vx::ui {

namespace {

struct SliderLayout {
    const char* name;
    const char* caption;
    int minimum;
    int maximum;
};

struct PanelLayout {
    const char* panel;
    QList<SliderLayout> sliders;
};

const QList<PanelLayout>& panelLayouts() {
    static const QList<PanelLayout> layouts = {
        {"gbGeneral", {{"sldGeneral", "Value:", 0, 10}}},
        {"gb100", {{"sld100", "Level:", -100, 100}}},
        {"gbSoften", {{"sldSoften", "Level:", 0, 100}}},
        {"gbSwirlTwirl", {{"sldSwirlTwirl", "Level:", 0, 100}}},
        {"gbRotate", {{"sldRotate", "Angle:", -360, 360}}},
        {"gbWave",
         {{"sldWaveWidth", "Wave Width:", 0, 100}, {"sldWaveHeight", "Wave Height:", 0, 100}}},
        {"gbColorBalance",
         {{"sldRed", "Red:", -255, 255},
          {"sldGreen", "Green:", -255, 255},
          {"sldBlue", "Blue:", -255, 255}}},
        {"gbHueSaturation",
         {{"sldHue", "Hue:", 0, 100},
          {"sldSaturation", "Saturation:", 0, 100},
          {"sldLuminosity", "Luminosity:", 0, 100}}},
    };
    return layouts;
}

const PanelLayout& layoutFor(const QString& panel) {
    for (const PanelLayout& layout : panelLayouts())
        if (panel == QLatin1String(layout.panel))
            return layout;
    return panelLayouts().front();
}

} // namespace

SliderPanel::SliderPanel(const FilterInfo& info, QWidget* parent)
    : FilterPanel(info, parent), grid_(new QGridLayout(this)) {
    const PanelLayout& layout = layoutFor(info.editorPanel);
    redrawOnRelease_ = info.editorPanel == QLatin1String("gbGeneral");
    int row = 0;
    for (const SliderLayout& s : layout.sliders) {
        const QString name = QString::fromLatin1(s.name);
        auto* caption = new QLabel(QString::fromLatin1(s.caption), this);
        auto* slider = new QSlider(Qt::Horizontal, this);
        slider->setObjectName(name);
        slider->setRange(s.minimum, s.maximum);
        slider->setValue(0);
        auto* valueLabel = new QLabel(QStringLiteral("0"), this);
        valueLabel->setObjectName(QStringLiteral("lbl") + name.mid(3) + QStringLiteral("Value"));
        valueLabel->setMinimumWidth(32);
        valueLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid_->addWidget(caption, row, 0);
        grid_->addWidget(slider, row, 1);
        grid_->addWidget(valueLabel, row, 2);
        const int i = static_cast<int>(sliders_.size());
        sliders_.append(slider);
        valueLabels_.append(valueLabel);
        connect(slider, &QSlider::valueChanged, this, [this, i](int v) { onValueChanged(i, v); });
        if (redrawOnRelease_)
            connect(slider, &QSlider::sliderReleased, this, &FilterPanel::changed);
        ++row;
    }
    grid_->setColumnStretch(1, 1);
    grid_->setRowStretch(row + 1, 1);
}

void SliderPanel::onValueChanged(int i, int value) {
    valueLabels_.at(i)->setText(QString::number(value));
    if (loading_)
        return;
    // The pass-count slider draws when it is let go; keyboard and wheel changes draw at once.
    if (redrawOnRelease_ && sliders_.at(i)->isSliderDown())
        return;
    Q_EMIT changed();
}

void SliderPanel::load(const QString& value) {
    const QStringList fields = SplitFilterValue(value);
    loading_ = true;
    for (int i = 0; i < sliders_.size(); ++i) {
        QSlider* s = sliders_.at(i);
        const qint64 v = readNumberField(filterField(fields, i)).value_or(0);
        s->setValue(static_cast<int>(std::clamp<qint64>(v, s->minimum(), s->maximum())));
    }
    loading_ = false;
}

QString SliderPanel::value() const {
    QStringList fields;
    for (const QSlider* s : sliders_)
        fields.append(QString::number(s->value()));
    return JoinFilterValue(fields);
}

void SliderPanel::reset() {
    loading_ = true;
    for (QSlider* s : sliders_)
        s->setValue(0);
    loading_ = false;
}

bool SliderPanel::isSlow() const {
    const QString& p = info().editorPanel;
    return p == QLatin1String("gbGeneral") || p == QLatin1String("gbSwirlTwirl") ||
           p == QLatin1String("gbWave");
}

} // namespace vx::ui
