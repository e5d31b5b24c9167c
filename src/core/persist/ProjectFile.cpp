#include "core/persist/ProjectFile.h"

#include "core/batch/SettingsChanges.h"
#include "core/persist/IniDocument.h"
#include "core/persist/ProjectKeys.h"

#include <QFileInfo>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcProject, "vellumix.persist.project")

namespace vx {

namespace {

const QString photoSection = QStringLiteral("AddPhoto");
const QString photoKey = QStringLiteral("lvPhoto");
const QString filterSection = QStringLiteral("Filters");
const QString filterKey = QStringLiteral("lstFilter");

// A reader drops blanks at both ends of a value and one pair of matching quotation marks.
// A value that would lose something that way is written inside quotation marks, which the
// reader removes again; every other value is written as it is.
bool needsQuotes(const QString& value) {
    if (value.isEmpty())
        return false;
    const QChar first = value.front();
    const QChar last = value.back();
    if (first == u' ' || first == u'\t' || last == u' ' || last == u'\t')
        return true;
    return value.size() >= 2 && (first == u'"' || first == u'\'') && first == last;
}

QString protect(const QString& value) {
    return needsQuotes(value) ? u'"' + value + u'"' : value;
}

// The Path cell as the list stores it, one blank and the path; a path that the reader's
// trimming would change is written quoted instead.
QString photoCell(const PhotoItem& photo) {
    return needsQuotes(photo.Path) ? protect(photo.Path) : photo.pathCell();
}

QString filterEntry(const FilterItem& f) {
    return protect(f.displayName + u':' +
                   (f.enabled ? QStringLiteral("True") : QStringLiteral("False")) + u':' + f.value);
}

bool isOrdinaryFile(const QString& path) {
    const QFileInfo info(path);
    return info.exists() && info.isFile();
}

class Loader {
public:
    Loader(Job& job, const ProjectLoadHooks& hooks)
        : job_(job), hooks_(hooks), ini_(job.ProjectPath, hooks.onMissingFile) {}

    ProjectLoadResult run() {
        progress(0);
        progress(10);
        loadPhotos();
        progress(20);
        if (!loadFilters())
            return result_;
        int percent = 30;
        for (const ProjectSection& section : projectSettingsSections()) {
            progress(percent);
            percent += 10;
            if (!loadSection(section))
                return result_;
        }
        job_.ProjectModified = false;
        return result_;
    }

private:
    void progress(int percent) {
        if (hooks_.progress)
            hooks_.progress(percent);
    }
    void afterEntry() {
        if (hooks_.afterEntry)
            hooks_.afterEntry();
    }

    bool stop(ProjectLoadResult::Stop why, const QString& section, const QString& key,
              const QString& value) {
        result_.stop =
            isOrdinaryFile(job_.ProjectPath) ? why : ProjectLoadResult::Stop::MissingFile;
        result_.section = section;
        result_.key = key;
        result_.value = value;
        qCDebug(lcProject) << "loading" << job_.ProjectPath << "stopped at" << section << key
                           << value;
        return false;
    }

    void loadPhotos() {
        ini_.GetNumberedValues(photoSection, photoKey, [this](const QString& path) {
            if (isOrdinaryFile(path)) {
                job_.photos.append(PhotoItem::fromPath(path));
            } else {
                ++result_.photosSkipped;
                result_.photosLeftOut.append(path);
            }
            afterEntry();
        });
    }

    bool loadFilters() {
        for (int n = 0;; ++n) {
            const QString key = filterKey + QString::number(n);
            const QString entry = ini_.GetWholeKeyVal(filterSection, key);
            if (entry.isEmpty())
                return true;
            const qsizetype first = entry.indexOf(u':');
            const qsizetype second = first < 0 ? -1 : entry.indexOf(u':', first + 1);
            if (second < 0)
                return stop(ProjectLoadResult::Stop::BadFilterEntry, filterSection, key, entry);
            FilterItem filter;
            filter.displayName = entry.left(first);
            filter.enabled = entry.mid(first + 1, second - first - 1)
                                 .compare(QLatin1String("FALSE"), Qt::CaseInsensitive) != 0;
            filter.value = entry.mid(second + 1);
            job_.filters.append(filter);
            afterEntry();
        }
    }

    bool applyKey(const QString& section, const ProjectKey& key) {
        const QString name = QLatin1String(key.name);
        QString value = ini_.GetKeyVal(section, name);
        if (value.isEmpty() && key.whenAbsent)
            value = QLatin1String(key.whenAbsent);
        const std::optional<bool> modified = key.apply(job_.settings, value);
        if (!modified)
            return stop(ProjectLoadResult::Stop::BadValue, section, name, value);
        job_.ProjectModified = job_.ProjectModified || *modified;
        return true;
    }

    bool loadSection(const ProjectSection& section) {
        const QString name = QLatin1String(section.name);
        if (name != QLatin1String("Format")) {
            for (const ProjectKey& key : section.keys) {
                if (!applyKey(name, key))
                    return false;
            }
            return true;
        }
        for (const char* keyName : formatLoadOrder()) {
            for (const ProjectKey& key : section.keys) {
                if (qstrcmp(key.name, keyName) == 0 && !applyKey(name, key))
                    return false;
            }
        }
        return true;
    }

    Job& job_;
    const ProjectLoadHooks& hooks_;
    IniFile ini_;
    ProjectLoadResult result_;
};

// A value as it can be shown on one line of a terminal: control characters escaped.
QString printable(const QString& value) {
    QString out;
    for (const QChar c : value) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

} // namespace

QString ProjectLoadResult::describe(const QString& projectPath) const {
    switch (stop) {
    case Stop::None:
        return QStringLiteral("%1: loaded").arg(projectPath);
    case Stop::MissingFile:
        return QStringLiteral("%1: File not found").arg(projectPath);
    case Stop::BadValue:
        return QStringLiteral("%1: [%2] %3: the value \"%4\" cannot be applied")
            .arg(projectPath, section, key, printable(value));
    case Stop::BadFilterEntry:
        return QStringLiteral("%1: [%2] %3: \"%4\" is not name:flag:value")
            .arg(projectPath, section, key, printable(value));
    }
    return {};
}

ProjectSaveResult SaveProject(Job& job, const QString& path) {
    IniDocument doc;
    for (qsizetype n = 0; n < job.photos.size(); ++n)
        doc.set(photoSection, photoKey + QString::number(n), photoCell(job.photos[n]));
    doc.set(photoSection, photoKey + QString::number(job.photos.size()), QString());

    const auto sections = projectSettingsSections();
    auto writeSection = [&doc, &job](const ProjectSection& section) {
        for (const ProjectKey& key : section.keys)
            doc.set(QLatin1String(section.name), QLatin1String(key.name),
                    key.form == ProjectKey::Form::Text ? protect(key.format(job.settings))
                                                       : key.format(job.settings));
    };
    // frmCounter, frmDate and frmTime come before the filters, the main window's after.
    for (const ProjectSection& section : sections.first(3))
        writeSection(section);
    for (qsizetype n = 0; n < job.filters.size(); ++n)
        doc.set(filterSection, filterKey + QString::number(n), filterEntry(job.filters[n]));
    doc.set(filterSection, filterKey + QString::number(job.filters.size()), QString());
    for (const ProjectSection& section : sections.subspan(3))
        writeSection(section);

    ProjectSaveResult result;
    result.ok = writeIniFile(path, doc, &result.error);
    if (result.ok)
        job.ProjectModified = false;
    else
        qCWarning(lcProject) << "cannot save" << path << result.error;
    return result;
}

ProjectLoadResult LoadProject(Job& job, const ProjectLoadHooks& hooks) {
    return Loader(job, hooks).run();
}

ProjectLoadResult openProject(Job& job, const QString& path, const ProjectLoadHooks& hooks) {
    job.ProjectPath = path;
    job.photos.clear();
    job.filters.clear();
    job.ProjectModified = false;
    return LoadProject(job, hooks);
}

void NewProject(Job& job, const QString& defaultOutputFolder) {
    job.photos.clear();
    job.filters.clear();

    // The defaults table, in its order, through the controls' change handling.
    JobSettings& s = job.settings;
    setListPosition(s, &JobSettings::cboRename, 0);
    setText(s, &JobSettings::txtCustomName, QStringLiteral("[OriginalName]"));
    setCheckBox(s, &JobSettings::chkCases, false);
    setListPosition(s, &JobSettings::cboCases, 0);
    setListPosition(s, &JobSettings::cboResize, 0);
    const JobSettings defaults;
    s.strPixelWidth = defaults.strPixelWidth;
    s.strPixelHeight = defaults.strPixelHeight;
    s.strPercentWidth = defaults.strPercentWidth;
    s.strPercentHeight = defaults.strPercentHeight;
    s.strDPIValue = defaults.strDPIValue;
    selectRbPixel(s); // its selection handling runs even when Pixels was selected already
    setText(s, &JobSettings::txtDPI, defaults.txtDPI);
    setCheckBox(s, &JobSettings::chkAspectRatio, false);
    setCheckBox(s, &JobSettings::chkOutputSourceFolder, false);
    setListPosition(s, &JobSettings::cboPhotoFormat, defaults.cboPhotoFormat);
    setRadioButton(s, &JobSettings::rbGIFNoInterlace, true);
    setCheckBox(s, &JobSettings::chkGIFSingle, false);
    setSlider(s, &JobSettings::sldPDFQuality, defaults.sldPDFQuality);
    s.lblPDFQualityValue = defaults.lblPDFQualityValue;
    setCheckBox(s, &JobSettings::chkPDFSingle, false);
    setSlider(s, &JobSettings::sldJPEG2000CompressRate, defaults.sldJPEG2000CompressRate);
    s.lblJPEG2000Rate = defaults.lblJPEG2000Rate;
    setSlider(s, &JobSettings::sldJPGQuality, defaults.sldJPGQuality);
    s.lblJPGValue = defaults.lblJPGValue;
    setRadioButton(s, &JobSettings::rbJPG24bpp, true);
    setRadioButton(s, &JobSettings::rbPNG24, true);
    setListPosition(s, &JobSettings::cboTIFFCompression, defaults.cboTIFFCompression);
    setListPosition(s, &JobSettings::cboEXRCompression, defaults.cboEXRCompression);
    setSlider(s, &JobSettings::sldTIFFQuality, defaults.sldTIFFQuality);
    s.lblTIFFQualityRate = defaults.lblTIFFQualityRate;
    setCheckBox(s, &JobSettings::chkTIFFSingle, false);
    setListPosition(s, &JobSettings::cboTIFFColorDepth, defaults.cboTIFFColorDepth);
    for (int JobSettings::*slider :
         {&JobSettings::sldWebPQuality, &JobSettings::sldAvifQuality, &JobSettings::sldAvifSpeed,
          &JobSettings::sldHeicQuality, &JobSettings::sldHeicSpeed, &JobSettings::sldJxlQuality,
          &JobSettings::sldJxlEffort})
        setSlider(s, slider, defaults.*slider);
    setCheckBox(s, &JobSettings::chkWebPLossless, false);
    setCheckBox(s, &JobSettings::chkJxlLossless, false);
    setCheckBox(s, &JobSettings::chkOpenFolder, true);
    setCheckBox(s, &JobSettings::chkOverwrite, true);
    setCheckBox(s, &JobSettings::chkAttributes, false);
    s.cboMetadata = defaults.cboMetadata; // no choice made: chkAttributes decides
    setCheckBox(s, &JobSettings::chkNotify, false);
    setCheckBox(s, &JobSettings::chkKeepFolders, false);
    setListPosition(s, &JobSettings::cboGIFFrameInterval, defaults.cboGIFFrameInterval);
    s.txtOutputFolder = defaultOutputFolder;

    // The naming option windows.
    setRadioButton(s, &JobSettings::rbCurrentTime, true);
    setRadioButton(s, &JobSettings::rbCurrentDate, true);
    setListPosition(s, &JobSettings::cboFormat, defaults.cboFormat);
    setRadioButton(s, &JobSettings::rb2Digit, true);
    setText(s, &JobSettings::txtSpecify, defaults.txtSpecify);
    setText(s, &JobSettings::txtCounterStart, defaults.txtCounterStart);

    job.ProjectPath = Job::untitledProject;
    job.ProjectModified = false;
}

} // namespace vx
