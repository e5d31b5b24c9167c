#include "ui/filters/panels/SliderPanel.h"

#include "core/filters/FilterCatalogue.h"
#include "core/filters/FilterValue.h"

#include <QGridLayout>
#include <QLabel>
#include <QSlider>

#include <algorithm>

namespace vx::ui {

namespace {

// The sliders' object names and captions, one per field, by the panel's object name; their
// ranges are the catalogue's.
struct SliderLayout {
    const char* name;
    const char* caption;
};

struct PanelLayout {
    const char* panel;
    QList<SliderLayout> sliders;
};

const QList<PanelLayout>& panelLayouts() {
    static const QList<PanelLayout> layouts = {
        {"gbGeneral", {{"sldGeneral", "Value:"}}},
        {"gb100", {{"sld100", "Level:"}}},
        {"gbSoften", {{"sldSoften", "Level:"}}},
        {"gbSwirlTwirl", {{"sldSwirlTwirl", "Level:"}}},
        {"gbRotate", {{"sldRotate", "Angle:"}}},
        {"gbWave", {{"sldWaveWidth", "Wave Width:"}, {"sldWaveHeight", "Wave Height:"}}},
        {"gbColorBalance", {{"sldRed", "Red:"}, {"sldGreen", "Green:"}, {"sldBlue", "Blue:"}}},
        {"gbHueSaturation",
         {{"sldHue", "Hue:"}, {"sldSaturation", "Saturation:"}, {"sldLuminosity", "Luminosity:"}}},
    };
    return layouts;
}

// A panel the table lacks gets one slider per field, named after the panel.
QList<SliderLayout> slidersFor(const FilterInfo& info) {
    for (const PanelLayout& layout : panelLayouts())
        if (info.editorPanel == QLatin1String(layout.panel))
            return layout.sliders;
    return QList<SliderLayout>(info.fields.size(), SliderLayout{"", "Value:"});
}

} // namespace

SliderPanel::SliderPanel(const FilterInfo& info, QWidget* parent)
    : FilterPanel(info, parent), grid_(new QGridLayout(this)) {
    const QList<SliderLayout> layout = slidersFor(info);
    // Pass counts draw when the slider is let go, as they take a while; the other sliders draw
    // while they move, and once more when let go (the exact picture).
    redrawOnRelease_ = info.layout == ValueLayout::Passes;
    int row = 0;
    for (const SliderLayout& s : layout) {
        const FilterField field = info.fields.value(row, {FieldKind::Integer});
        const QString name = *s.name
                                 ? QString::fromLatin1(s.name)
                                 : QStringLiteral("sld%1%2").arg(info.editorPanel.mid(2)).arg(row);
        auto* caption = new QLabel(QString::fromLatin1(s.caption), this);
        auto* slider = new QSlider(Qt::Horizontal, this);
        slider->setObjectName(name);
        slider->setRange(field.minimum, field.maximum);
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

bool SliderPanel::isMoving() const {
    return std::any_of(sliders_.begin(), sliders_.end(),
                       [](const QSlider* s) { return s->isSliderDown(); });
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

} // namespace vx::ui
