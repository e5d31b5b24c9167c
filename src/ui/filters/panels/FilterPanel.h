#pragma once

#include <QGroupBox>
#include <QString>

namespace vx {
struct FilterInfo;
}

namespace vx::ui {

// One panel of the filter editor's "Settings" box: the controls of one kind of filter. A panel
// reads and writes its filter's FilterValue and says when its preview should be redrawn; the
// editor does the rest. A field that holds no usable value opens on the control's safe value.
class FilterPanel : public QGroupBox {
    Q_OBJECT
public:
    explicit FilterPanel(const FilterInfo& info, QWidget* parent = nullptr);

    const FilterInfo& info() const { return info_; }

    // Sets the controls from a FilterValue (editing an entry of the chain).
    virtual void load(const QString& value) = 0;
    // The FilterValue the controls give.
    virtual QString value() const = 0;
    // Back to the values a new filter starts with.
    virtual void reset() = 0;
    // The preview photo has been loaded (ok) or could not be; its size is then known. Crop starts
    // from that size, and takes a value loaded before it once it is known.
    virtual void photoLoaded(bool ok, int width, int height);
    // Panels without settings have nothing to reset.
    virtual bool hasSettings() const { return true; }
    // The hand is still on a control (a slider being dragged): quick pictures are enough until
    // it lets go, which the panel announces with changed().
    virtual bool isMoving() const { return false; }

Q_SIGNALS:
    // The controls changed in a way the preview should show.
    void changed();

private:
    const FilterInfo& info_;
};

// The panel that edits the filter, of the kind its descriptor names.
FilterPanel* createFilterPanel(const FilterInfo& info, QWidget* parent = nullptr);

} // namespace vx::ui
