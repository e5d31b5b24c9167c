/*
 * Builds the stacked option pages below the format list and keeps every control bound to one
 * member of the job's settings. The slider, list, radio and check helpers each create a control,
 * connect its user edit to a change rule run through edit_, and append to shows_ a closure that
 * writes that control from the settings. showSettings switches to the page of the chosen format,
 * runs every closure in shows_, then enables the controls that depend on another setting. The
 * fixed groups have their own build methods; the web formats are built from rows of the webGroups
 * table.
 */
#include "ui/output/FormatOptions.h"

#include "core/batch/SettingsChanges.h"
#include "ui/output/QuietSet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>
#include <string>

namespace vx::ui {

namespace {

using S = JobSettings;

// Shared by the TIFF, GIF and PDF pages for their single-document check boxes.
const QString singleDocumentCaption = QStringLiteral(
    "Save as single multi-page document (only valid for multi-page PDF, TIF, GIF source photos)");

QGroupBox* groupBox(const char* name, QWidget* parent) {
    // Flat and untitled: the group reads as the rest of the Format box, and the long
    // single-document caption keeps the whole width of the step.
    auto* box = new QGroupBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setFlat(true);
    auto* grid = new QGridLayout(box);
    // Zero side margins line the page up with the step's left edge; column 1 takes all spare
    // width, so labels in column 0 and value labels in column 2 keep their own size.
    grid->setContentsMargins(0, 4, 0, 4);
    grid->setVerticalSpacing(4);
    grid->setColumnStretch(1, 1);
    return box;
}

// Precondition: the box's layout is a QGridLayout, as groupBox installs; the static_cast does not
// check it.
QGridLayout* gridOf(QWidget* box) {
    return static_cast<QGridLayout*>(box->layout());
}

QLabel* label(QWidget* box, const char* name, const QString& caption) {
    auto* l = new QLabel(caption, box);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

// Two radio buttons side by side in one grid cell.
QWidget* pair(QWidget* box, QRadioButton* a, QRadioButton* b) {
    // Qt's auto-exclusive radio buttons exclude only siblings with the same parent, so reparenting
    // both into this cell makes the two buttons one group of their own, apart from other radio
    // buttons of the page. The trailing stretch keeps them packed to the left.
    auto* cell = new QWidget(box);
    auto* row = new QHBoxLayout(cell);
    row->setContentsMargins(0, 0, 0, 0);
    a->setParent(cell);
    b->setParent(cell);
    row->addWidget(a);
    row->addWidget(b);
    row->addStretch();
    return cell;
}

// The web formats' groups: a quality slider, and a Lossless box and a speed slider where the
// format has them. The speed slider runs from the smallest file (left) to the fastest encoding
// (right) for every format, whichever way the encoder counts.
struct WebGroup {
    OutputOptionGroup group;
    const char* tag; // names the controls: "gb<tag>", "sld<tag>Quality", ...
    // Member pointers into JobSettings; a null lossless means no Lossless box, a null speed means
    // no speed row.
    int S::*quality;
    bool S::*lossless;
    int S::*speed;
    const char* speedCaption;
    bool speedIsEffort; // the member counts effort: higher is slower and smaller
};
// WebP has quality and Lossless only; AVIF and HEIC have quality and speed; JPEG XL has all three,
// its third counted as effort. With tag "Jxl" the controls become gbJxl, sldJxlQuality,
// chkJxlLossless and sldJxlEffort.
const WebGroup webGroups[] = {
    {OutputOptionGroup::WebP, "WebP", &S::sldWebPQuality, &S::chkWebPLossless, nullptr, nullptr,
     false},
    {OutputOptionGroup::Avif, "Avif", &S::sldAvifQuality, nullptr, &S::sldAvifSpeed,
     "Speed:", false},
    {OutputOptionGroup::Jxl, "Jxl", &S::sldJxlQuality, &S::chkJxlLossless, &S::sldJxlEffort,
     "Effort:", true},
    {OutputOptionGroup::Heic, "Heic", &S::sldHeicQuality, nullptr, &S::sldHeicSpeed,
     "Speed:", false},
};

// A linear search over the four rows; nullptr for any group not in the table, which is how the
// constructor tells web groups from the rest.
const WebGroup* webGroupOf(OutputOptionGroup group) {
    for (const WebGroup& g : webGroups) {
        if (g.group == group)
            return &g;
    }
    return nullptr;
}

// For example, controlName("sld", "Avif", "Speed") yields "sldAvifSpeed".
QByteArray controlName(const char* prefix, const char* tag, const char* suffix) {
    return QByteArray(prefix) + tag + suffix;
}

} // namespace

FormatOptions::FormatOptions(JobEdit edit, QWidget* parent)
    : QStackedWidget(parent), edit_(std::move(edit)) {
    setObjectName(QStringLiteral("stkFormatOptions"));
    using Builder = QWidget* (FormatOptions::*)();
    // The groups with a fixed layout, keyed by the enum's int as pages_ is.
    const QHash<int, Builder> builders = {
        {int(OutputOptionGroup::Jpeg), &FormatOptions::buildJpeg},
        {int(OutputOptionGroup::Jpeg2000), &FormatOptions::buildJpeg2000},
        {int(OutputOptionGroup::Tiff), &FormatOptions::buildTiff},
        {int(OutputOptionGroup::Gif), &FormatOptions::buildGif},
        {int(OutputOptionGroup::Pdf), &FormatOptions::buildPdf},
        {int(OutputOptionGroup::Png), &FormatOptions::buildPng},
        {int(OutputOptionGroup::Exr), &FormatOptions::buildExr},
    };
    // One page per group the format table names; the formats without options share an
    // empty page.
    for (int i = 0; i < outputFormatCount; ++i) {
        // Several formats can share one group: the first format of a group builds its page, and
        // later formats of the same group reuse it.
        const int group = int(outputFormat(i)->group);
        if (pages_.contains(group))
            continue;
        const bool web = webGroupOf(OutputOptionGroup(group)) != nullptr;
        // A fixed builder wins, then a row of webGroups, else a bare page with no layout.
        QWidget* page = builders.contains(group) ? (this->*builders.value(group))()
                        : web                    ? buildWeb(OutputOptionGroup(group))
                                                 : new QWidget(this);
        // A bare page has no layout, so the row-stretch step skips it; for a grid, rowCount() is
        // one past the last used row, so the stretch goes to a new empty row under the controls.
        if (!builders.contains(group) && !web)
            page->setObjectName(QStringLiteral("pnlNoOptions"));
        // The page's rows stay at the top of the place the largest page sets.
        if (auto* grid = qobject_cast<QGridLayout*>(page->layout()))
            grid->setRowStretch(grid->rowCount(), 1);
        // pages_ is what showSettings looks a format's group up in before calling
        // setCurrentWidget.
        pages_.insert(group, page);
        addWidget(page);
    }
    // Runs only after every page is built, because showSettings touches the TIFF and GIF controls
    // that buildTiff and buildGif create.
    showSettings();
}

// pages_.value yields nullptr for a group that has no page.
QWidget* FormatOptions::groupBox(OutputOptionGroup group) const {
    if (group == OutputOptionGroup::None)
        return nullptr;
    return pages_.value(int(group));
}

void FormatOptions::showSettings() {
    const JobSettings& s = edit_.settings();
    // When outputFormat finds no format for the position, the stack keeps the page it already
    // shows.
    if (const OutputFormat* format = outputFormat(s.cboPhotoFormat))
        setCurrentWidget(pages_.value(int(format->group)));
    // The closures run in the order the controls were created, so a web page's enable closure runs
    // after its quality slider's value closure.
    for (const auto& show : shows_)
        show();
    // The TIFF quality row is enabled only when the compression position equals
    // tiffJpegCompression, the GIF frame interval only while chkGIFSingle is on; their values are
    // still written above while disabled.
    const bool tiffQuality = s.cboTIFFCompression == tiffJpegCompression;
    lblTIFFQuality_->setEnabled(tiffQuality);
    sldTIFFQuality_->setEnabled(tiffQuality);
    lblTIFFQualityRate_->setEnabled(tiffQuality);
    lblFrameInterval_->setEnabled(s.chkGIFSingle);
    cboGIFFrameInterval_->setEnabled(s.chkGIFSingle);
}

QSlider* FormatOptions::slider(QWidget* box, const char* name, int S::*member, QLabel** value,
                               const char* valueName, QString S::*label) {
    auto* sld = new QSlider(Qt::Horizontal, box);
    sld->setObjectName(QString::fromLatin1(name));
    // The range comes from sliderRangeOf for this member, so the slider can only offer values
    // inside it.
    const SliderRange range = sliderRangeOf(member);
    sld->setRange(range.min, range.max);
    // The value label is handed back through value for the caller to place; the caller puts it in
    // column 2.
    auto* shown = new QLabel(box);
    shown->setObjectName(QString::fromLatin1(valueName));
    shown->setMinimumWidth(28);
    *value = shown;
    // Each new value runs setSlider for the member; what the rule keeps, not what the slider held,
    // is written back by the closure below.
    connect(sld, &QSlider::valueChanged, this,
            [this, member](int v) { edit_([&](S& s) { return setSlider(s, member, v); }); });
    // With a label member the text comes from that settings string, so sldJPGQuality shows
    // lblJPGValue; the web groups pass nullptr and see the number itself, so a value of 80 reads
    // "80".
    shows_ << [this, sld, shown, member, label] {
        quiet::set(sld, edit_.settings().*member);
        quiet::set(shown,
                   label ? edit_.settings().*label : QString::number(edit_.settings().*member));
    };
    return sld;
}

QComboBox* FormatOptions::list(QWidget* box, const char* name, int S::*member) {
    auto* cbo = new QComboBox(box);
    cbo->setObjectName(QString::fromLatin1(name));
    // The entries come from listEntriesOf for the member, and the member holds the chosen
    // position, not its text.
    cbo->addItems(listEntriesOf(member));
    connect(cbo, &QComboBox::currentIndexChanged, this, [this, member](int position) {
        edit_([&](S& s) { return setListPosition(s, member, position); });
    });
    shows_ << [this, cbo, member] { quiet::set(cbo, edit_.settings().*member); };
    return cbo;
}

QRadioButton* FormatOptions::radio(QWidget* box, const char* name, const QString& caption,
                                   bool S::*member) {
    auto* rb = new QRadioButton(caption, box);
    rb->setObjectName(QString::fromLatin1(name));
    // QAbstractButton emits clicked for user clicks and not for setChecked, so the writes of the
    // shows_ closure never come back as edits. Only the clicked button reports true; the others of
    // its pair change through the rule and the next showSettings.
    connect(rb, &QRadioButton::clicked, this,
            [this, member] { edit_([&](S& s) { return setRadioButton(s, member, true); }); });
    shows_ << [this, rb, member] { quiet::set(rb, edit_.settings().*member); };
    return rb;
}

QCheckBox* FormatOptions::check(QWidget* box, const char* name, const QString& caption,
                                bool S::*member) {
    auto* chk = new QCheckBox(caption, box);
    chk->setObjectName(QString::fromLatin1(name));
    // The new checked state is passed as it is, so a click on a checked box sends false.
    connect(chk, &QCheckBox::clicked, this,
            [this, member](bool on) { edit_([&](S& s) { return setCheckBox(s, member, on); }); });
    shows_ << [this, chk, member] { quiet::set(chk, edit_.settings().*member); };
    return chk;
}

QWidget* FormatOptions::buildJpeg() {
    QGroupBox* box = vx::ui::groupBox("gbJPG", this);
    QGridLayout* grid = gridOf(box);
    // slider fills value through its out-parameter before the label is added to column 2.
    QLabel* value = nullptr;
    grid->addWidget(label(box, "lblJPGQuality", QStringLiteral("Quality:")), 0, 0);
    grid->addWidget(
        slider(box, "sldJPGQuality", &S::sldJPGQuality, &value, "lblJPGValue", &S::lblJPGValue), 0,
        1);
    grid->addWidget(value, 0, 2);
    grid->addWidget(label(box, "lblJPGColor", QStringLiteral("Color / Bit Depth:")), 1, 0);
    // The radio pair spans columns 1 and 2, since it has no value label.
    grid->addWidget(
        pair(box, radio(box, "rbJPG8bpp", QStringLiteral("Grayscale - 8 bpp"), &S::rbJPG8bpp),
             radio(box, "rbJPG24bpp", QStringLiteral("RGB - 24 bpp"), &S::rbJPG24bpp)),
        1, 1, 1, 2);
    return box;
}

QWidget* FormatOptions::buildJpeg2000() {
    QGroupBox* box = vx::ui::groupBox("gbJPG2000", this);
    QGridLayout* grid = gridOf(box);
    QLabel* value = nullptr;
    grid->addWidget(label(box, "lblJPG2000CompressRate", QStringLiteral("Compression Rate:")), 0,
                    0);
    // One row: the rate slider and its label text taken from lblJPEG2000Rate.
    grid->addWidget(slider(box, "sldJPEG2000CompressRate", &S::sldJPEG2000CompressRate, &value,
                           "lblJPEG2000Rate", &S::lblJPEG2000Rate),
                    0, 1);
    grid->addWidget(value, 0, 2);
    return box;
}

QWidget* FormatOptions::buildTiff() {
    QGroupBox* box = vx::ui::groupBox("gbTIFF", this);
    QGridLayout* grid = gridOf(box);
    grid->addWidget(label(box, "lblTIFFCompression", QStringLiteral("Compression:")), 0, 0);
    grid->addWidget(list(box, "cboTIFFCompression", &S::cboTIFFCompression), 0, 1, 1, 2);
    // The quality label, slider and rate label are kept as members because showSettings enables
    // them by the chosen compression.
    lblTIFFQuality_ = label(box, "lblTIFFQuality", QStringLiteral("Quality:"));
    grid->addWidget(lblTIFFQuality_, 1, 0);
    // slider writes the new value label straight into lblTIFFQualityRate_ through its
    // out-parameter.
    sldTIFFQuality_ = slider(box, "sldTIFFQuality", &S::sldTIFFQuality, &lblTIFFQualityRate_,
                             "lblTIFFQualityRate", &S::lblTIFFQualityRate);
    grid->addWidget(sldTIFFQuality_, 1, 1);
    grid->addWidget(lblTIFFQualityRate_, 1, 2);
    grid->addWidget(label(box, "lblTIFFColorDepth", QStringLiteral("Color / Bit Depth:")), 2, 0);
    grid->addWidget(list(box, "cboTIFFColorDepth", &S::cboTIFFColorDepth), 2, 1, 1, 2);
    // The check box spans all three columns so the long caption gets the whole width.
    grid->addWidget(check(box, "chkTIFFSingle", singleDocumentCaption, &S::chkTIFFSingle), 3, 0, 1,
                    3);
    return box;
}

QWidget* FormatOptions::buildGif() {
    QGroupBox* box = vx::ui::groupBox("gbGIF", this);
    QGridLayout* grid = gridOf(box);
    grid->addWidget(label(box, "lblGIFInterlace", QStringLiteral("Interlace Type:")), 0, 0);
    grid->addWidget(
        pair(box,
             radio(box, "rbGIFNoInterlace", QStringLiteral("No Interlace"), &S::rbGIFNoInterlace),
             radio(box, "rbGIFInterlace", QStringLiteral("Interlace"), &S::rbGIFInterlace)),
        0, 1, 1, 2);
    grid->addWidget(check(box, "chkGIFSingle", singleDocumentCaption, &S::chkGIFSingle), 1, 0, 1,
                    3);
    // Kept as members: showSettings enables the frame interval only while the single-document box
    // is checked.
    lblFrameInterval_ = label(box, "lblFrameInterval", QStringLiteral("Frame Interval (ms):"));
    grid->addWidget(lblFrameInterval_, 2, 0);
    cboGIFFrameInterval_ = list(box, "cboGIFFrameInterval", &S::cboGIFFrameInterval);
    // Qt::AlignLeft keeps the list at its own width instead of stretching over column 1.
    grid->addWidget(cboGIFFrameInterval_, 2, 1, Qt::AlignLeft);
    return box;
}

QWidget* FormatOptions::buildPdf() {
    QGroupBox* box = vx::ui::groupBox("gbPDF", this);
    QGridLayout* grid = gridOf(box);
    QLabel* value = nullptr;
    grid->addWidget(label(box, "lblPDFQuality", QStringLiteral("Quality:")), 0, 0);
    // The quality value text comes from lblPDFQualityValue, not from the number.
    grid->addWidget(slider(box, "sldPDFQuality", &S::sldPDFQuality, &value, "lblPDFQualityValue",
                           &S::lblPDFQualityValue),
                    0, 1);
    grid->addWidget(value, 0, 2);
    grid->addWidget(check(box, "chkPDFSingle", singleDocumentCaption, &S::chkPDFSingle), 1, 0, 1,
                    3);
    return box;
}

QWidget* FormatOptions::buildPng() {
    QGroupBox* box = vx::ui::groupBox("gbPNG", this);
    QGridLayout* grid = gridOf(box);
    grid->addWidget(label(box, "lblPNGColor", QStringLiteral("Color / Bit Depth:")), 0, 0);
    // One row holding a pair of radio buttons that exclude each other only.
    grid->addWidget(pair(box, radio(box, "rbPNG24", QStringLiteral("RGB - 24 bpp"), &S::rbPNG24),
                         radio(box, "rbPNG32", QStringLiteral("ARGB - 32 bpp"), &S::rbPNG32)),
                    0, 1, 1, 2);
    return box;
}

QWidget* FormatOptions::buildExr() {
    QGroupBox* box = vx::ui::groupBox("gbEXR", this);
    QGridLayout* grid = gridOf(box);
    grid->addWidget(label(box, "lblEXRCompression", QStringLiteral("Compression:")), 0, 0);
    // One list; its position goes to cboEXRCompression.
    grid->addWidget(list(box, "cboEXRCompression", &S::cboEXRCompression), 0, 1, 1, 2);
    return box;
}

QWidget* FormatOptions::buildWeb(OutputOptionGroup group) {
    // Precondition: the group has a row in webGroups, since the pointer is dereferenced unchecked;
    // the constructor calls this only after webGroupOf found one.
    const WebGroup& g = *webGroupOf(group);
    const auto name = [&g](const char* prefix, const char* suffix) {
        return controlName(prefix, g.tag, suffix);
    };
    // Each name is a temporary QByteArray that lives to the end of the call, long enough for the
    // helper to copy it into the object name.
    QGroupBox* box = vx::ui::groupBox(name("gb", "").constData(), this);
    QGridLayout* grid = gridOf(box);
    QLabel* value = nullptr;
    QLabel* qualityLabel =
        label(box, name("lbl", "Quality").constData(), QStringLiteral("Quality:"));
    grid->addWidget(qualityLabel, 0, 0);
    // The null label member makes this slider show its own number.
    QSlider* quality = slider(box, name("sld", "Quality").constData(), g.quality, &value,
                              name("lbl", "QualityValue").constData(), nullptr);
    grid->addWidget(quality, 0, 1);
    grid->addWidget(value, 0, 2);
    // row counts the rows used, so AVIF and HEIC get their speed row at 1 and JPEG XL, with its
    // Lossless row, at 2.
    int row = 1;
    if (g.lossless) {
        grid->addWidget(
            check(box, name("chk", "Lossless").constData(), QStringLiteral("Lossless"), g.lossless),
            row++, 0, 1, 3);
        // Lossless keeps every pixel: the quality no longer applies.
        shows_ << [this, g, qualityLabel, quality, value] {
            const bool lossy = !(edit_.settings().*(g.lossless));
            qualityLabel->setEnabled(lossy);
            quality->setEnabled(lossy);
            value->setEnabled(lossy);
        };
    }
    if (g.speed) {
        // For JPEG XL this gives sldJxlEffort and lblJxlEffortValue; for AVIF, sldAvifSpeed and
        // lblAvifSpeedValue.
        const char* speedName = g.speedIsEffort ? "Effort" : "Speed";
        grid->addWidget(
            label(box, name("lbl", speedName).constData(), QString::fromLatin1(g.speedCaption)),
            row, 0);
        // One grid cell holds the Smallest label, the slider and the Fastest label, so column 1
        // keeps one control per row.
        auto* cell = new QWidget(box);
        auto* line = new QHBoxLayout(cell);
        line->setContentsMargins(0, 0, 0, 0);
        QLabel* speedValue = nullptr;
        QSlider* speed =
            slider(cell, name("sld", speedName).constData(), g.speed, &speedValue,
                   name("lbl", (std::string(speedName) + "Value").c_str()).constData(), nullptr);
        // Effort runs the other way round: its slider is mirrored so that every speed slider
        // reads from the smallest file to the fastest encoding.
        speed->setInvertedAppearance(g.speedIsEffort);
        // Inverted controls make keys and the wheel follow the mirrored look: the right end is the
        // lowest effort, the fastest encoding, as it is the highest speed for AVIF and HEIC.
        speed->setInvertedControls(g.speedIsEffort);
        line->addWidget(
            label(cell, name("lbl", "Smallest").constData(), QStringLiteral("Smallest file")));
        line->addWidget(speed, 1);
        line->addWidget(label(cell, name("lbl", "Fastest").constData(), QStringLiteral("Fastest")));
        grid->addWidget(cell, row, 1);
        // The value label was made in the cell by slider; it moves to the box to sit in column 2
        // beside the cell, like the quality value above it.
        speedValue->setParent(box);
        grid->addWidget(speedValue, row, 2);
    }
    return box;
}

} // namespace vx::ui
