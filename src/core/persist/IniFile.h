#pragma once

#include "core/persist/IniDocument.h"

#include <QString>
#include <functional>
#include <optional>

namespace vx {

// Called when an operation finds no file at its path, with the message box's title
// ("INI file not found") and text. Windows show it as a warning box; the command line prints it.
using IniMissingFileHandler = std::function<void(const QString& title, const QString& text)>;

// The five INI operations on one file, each guarded: when the path does not name an existing
// ordinary file, the missing-file handler is told (once per call) and nothing is done; the
// file is never created here. Every write leaves the complete file on disk before it returns
// (written to a temporary file, then renamed into place), as UTF-8 with CR LF line ends.
// Reads are served from a parsed copy that is checked against the file's size and time.
class IniFile {
public:
    static constexpr int maxReadLength = 254; // GetKeyVal's read buffer, without terminator

    explicit IniFile(QString path, IniMissingFileHandler onMissingFile = {});

    const QString& path() const { return path_; }

    // The value of key in section, trimmed and unquoted, cut to 254 characters; empty when the
    // key or section is absent, the value is empty, or the file is missing.
    QString GetKeyVal(const QString& section, const QString& key);
    // The same value without the cut, for keys that hold paths (a photo in a deep folder
    // easily passes 254 characters).
    QString GetWholeKeyVal(const QString& section, const QString& key);
    // Hands `take` the whole values of the keys stem + "0", stem + "1", ... of section in turn,
    // up to the first that is empty or absent. A project lists its photos so, and may list a
    // hundred thousand: they are read from one parsed copy, the file looked at once for them
    // all, and none is kept here. One read as far as the missing-file handler is concerned.
    void GetNumberedValues(const QString& section, const QString& stem,
                           const std::function<void(const QString& value)>& take);
    // Sets key in section, creating both as needed; an existing key keeps its place.
    void AddToINI(const QString& section, const QString& key, const QString& value);
    void DeleteSection(const QString& section);
    void DeleteKey(const QString& section, const QString& key);
    // Leaves "key=" with nothing after the equals sign.
    void DeleteKeyValue(const QString& section, const QString& key);

    // The message shown for a missing file, for the named operation.
    static QString missingFileTitle();
    static QString missingFileText(const QString& path, const QString& operation);

private:
    bool guard(const char* operation);
    const IniDocument* document();
    void write(const IniDocument& doc);

    struct Stamp {
        qint64 size = -1;
        qint64 modifiedNs = 0;
        quint64 inode = 0;
        friend bool operator==(const Stamp&, const Stamp&) = default;
    };
    std::optional<Stamp> stamp() const;

    QString path_;
    IniMissingFileHandler onMissingFile_;
    std::optional<IniDocument> cache_;
    Stamp cacheStamp_;
};

// The profile read without the guard, for settings files: the value with a read buffer of
// bufferChars characters (so at most bufferChars - 1 come back); empty when the file or key
// is missing. No message.
QString readProfileString(const QString& path, const QString& section, const QString& key,
                          int bufferChars);

// Writes doc to path as one complete file (temporary file, then rename). False with a reason
// when the file could not be written; an existing file is then left as it was.
bool writeIniFile(const QString& path, const IniDocument& doc, QString* error = nullptr);

} // namespace vx
