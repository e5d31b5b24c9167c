#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;
class QToolButton;

namespace vx::ui {

class ColorButton;

// The font, size, bold, italic, colour and anti-alias controls that the Watermark Text and the
// Date panels share, each panel with its own object names.
class StampStyle : public QWidget {
    Q_OBJECT
public:
    struct Names {
        QString font, size, bold, italic, color, antiAlias, antiAliasCaption;
    };
    StampStyle(const Names& names, QWidget* parent = nullptr);

    // The stamp fields this group reads and writes, in FilterValue terms.
    struct Fields {
        QString fontName;
        QString fontSize;
        QString bold;   // "True"/"False"
        QString italic; // "True"/"False"
        QString color;
        QString antiAlias; // "1"/"0"
        QString fontPosition;
        QString sizePosition;
    };
    Fields fields() const;
    // Unusable fields fall back to the defaults (Arial, 10, plain, black, not smoothed).
    void load(const Fields& fields);
    void reset();

    QComboBox* fontList() const { return font_; }
    QComboBox* sizeList() const { return size_; }

Q_SIGNALS:
    void changed();

private:
    void emitChanged();

    QComboBox* font_;
    QComboBox* size_;
    QToolButton* bold_;
    QToolButton* italic_;
    ColorButton* color_;
    QCheckBox* antiAlias_;
    int arial_ = 0; // lgArial: where Arial (or its stand-in) is in the font list
    bool loading_ = false;
};

} // namespace vx::ui
