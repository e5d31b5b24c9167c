#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace vx {

// The text of one INI file in memory, in the dialect of our settings and project files:
// sections and entries keep the order in which they were first written; section and key
// names match without regard to letter case; a key ends at the first "="; lines that are
// neither a section header nor an entry (blank lines, ";" comments) are kept as they are.
// A section that appears twice is read and written as one: lookups go through its
// occurrences in file order, new keys go to the end of its first occurrence.
class IniDocument {
public:
    // Reads file bytes. Each line is taken as UTF-8 when it is valid UTF-8 and as
    // Windows-1252 otherwise, so older files open with every character intact. A UTF-8
    // byte-order mark is dropped; lines may end with CR LF, LF or CR.
    static IniDocument parse(const QByteArray& bytes);

    // The file bytes: UTF-8 without byte-order mark, every line ending with CR LF.
    QByteArray serialize() const;

    // The value as a reader sees it: blanks at both ends dropped, one pair of matching
    // quotation marks (" or ') removed, cut at the first NUL. Empty when absent.
    QString value(const QString& section, const QString& key) const;
    bool hasKey(const QString& section, const QString& key) const;

    // Sets key to value, replacing an existing entry in its place or appending a new one at
    // the end of the section (a new section goes at the end of the file). Line breaks in
    // section, key or value become blanks: they would otherwise start new lines of the file.
    void set(const QString& section, const QString& key, const QString& value);
    // Removes every occurrence of the section with all its lines.
    void removeSection(const QString& section);
    // Removes every entry of the key in the section.
    void removeKey(const QString& section, const QString& key);

    QStringList sectionNames() const; // first spelling of each, in file order
    bool isEmpty() const { return preamble_.isEmpty() && sections_.isEmpty(); }

private:
    // A project holds a line for every photo, so a line keeps its text once and where its key
    // and value lie in it.
    struct Line {
        QString text; // the whole line as written
        // Entries only: the key as spelled, trimmed, and everything after the first "=".
        qint32 keyBegin = 0;
        qint32 keyLength = 0;
        qint32 valueBegin = -1; // -1: not an entry

        bool isEntry() const { return valueBegin >= 0; }
        QStringView key() const { return QStringView(text).mid(keyBegin, keyLength); }
        QStringView rawValue() const { return QStringView(text).mid(valueBegin); }
        static Line entry(const QString& key, const QString& value);
    };
    struct Section {
        QString header; // the header line as written
        QString name;   // trimmed name between the brackets
        QList<Line> lines;
        QHash<QString, int> firstEntry; // folded key -> position in lines
        void reindex();
    };

    // Names compare without regard to letter case or surrounding blanks.
    static QString fold(QStringView name);
    static Line parseLine(const QString& text);
    const Line* find(const QString& section, const QString& key) const;
    void reindexSections();

    QList<Line> preamble_; // lines before the first section header
    QList<Section> sections_;
    QHash<QString, QList<int>> sectionsByName_; // folded name -> positions in sections_
};

} // namespace vx
