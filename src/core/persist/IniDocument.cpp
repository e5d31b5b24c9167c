#include "core/persist/IniDocument.h"

#include <QStringDecoder>

#include <optional>

namespace vx {

namespace {

// Windows-1252 for the bytes 0x80 to 0x9F; the five bytes it leaves undefined map to the
// control characters of the same number, as Windows itself does. Every other byte is Latin-1.
constexpr char16_t cp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QString decodeWindows1252(QByteArrayView bytes) {
    QString out(bytes.size(), Qt::Uninitialized);
    QChar* dst = out.data();
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        *dst++ = (b >= 0x80 && b < 0xA0) ? QChar(cp1252High[b - 0x80]) : QChar(b);
    }
    return out;
}

QString decodeLine(QByteArrayView bytes) {
    bool ascii = true;
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii)
        return QString::fromLatin1(bytes);
    // A byte-order mark after the first line is text of that line: keep it, so the line is
    // written back as it was read.
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return decodeWindows1252(bytes);
}

bool isBlank(QChar c) {
    return c == u' ' || c == u'\t';
}

QStringView trimmedView(QStringView s) {
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && isBlank(s[begin]))
        ++begin;
    while (end > begin && isBlank(s[end - 1]))
        --end;
    return s.mid(begin, end - begin);
}

QString trimBlanks(QStringView s) {
    return trimmedView(s).toString();
}

QString oneLine(QString s) {
    s.replace(u'\r', u' ');
    s.replace(u'\n', u' ');
    return s;
}

// The section name of a header line, or nothing when the line is no header.
std::optional<QString> headerName(const QString& text) {
    const QString t = trimBlanks(text);
    if (!t.startsWith(u'['))
        return std::nullopt;
    const qsizetype close = t.indexOf(u']', 1);
    return trimBlanks(close < 0 ? t.mid(1) : t.mid(1, close - 1));
}

} // namespace

QString IniDocument::fold(QStringView name) {
    return trimmedView(name).toString().toCaseFolded();
}

IniDocument::Line IniDocument::parseLine(const QString& text) {
    Line line;
    line.text = text;
    qsizetype start = 0;
    while (start < text.size() && isBlank(text[start]))
        ++start;
    if (start == text.size() || text[start] == u';')
        return line; // blank or comment
    const qsizetype eq = text.indexOf(u'=', start);
    if (eq < 0)
        return line; // not an entry; kept as written
    const QStringView key = trimmedView(QStringView(text).mid(start, eq - start));
    line.keyBegin = qint32(key.data() - text.constData());
    line.keyLength = qint32(key.size());
    line.valueBegin = qint32(eq + 1);
    return line;
}

IniDocument::Line IniDocument::Line::entry(const QString& key, const QString& value) {
    Line line;
    line.text = key + u'=' + value;
    line.keyLength = qint32(key.size());
    line.valueBegin = qint32(key.size() + 1);
    return line;
}

void IniDocument::Section::reindex() {
    // QHash::insert replaces, so walk backwards to leave the first occurrence of a key.
    firstEntry.clear();
    for (int i = int(lines.size()) - 1; i >= 0; --i) {
        if (lines[i].isEntry())
            firstEntry.insert(fold(lines[i].key()), i);
    }
}

void IniDocument::reindexSections() {
    sectionsByName_.clear();
    for (int i = 0; i < sections_.size(); ++i)
        sectionsByName_[fold(sections_[i].name)].append(i);
}

IniDocument IniDocument::parse(const QByteArray& bytes) {
    IniDocument doc;
    QByteArrayView rest(bytes);
    if (rest.startsWith("\xEF\xBB\xBF"))
        rest = rest.sliced(3);

    while (!rest.isEmpty()) {
        qsizetype end = 0;
        while (end < rest.size() && rest[end] != '\r' && rest[end] != '\n')
            ++end;
        const QString text = decodeLine(rest.first(end));
        if (end < rest.size()) {
            const bool crlf = rest[end] == '\r' && end + 1 < rest.size() && rest[end + 1] == '\n';
            end += crlf ? 2 : 1;
        }
        rest = rest.sliced(end);

        if (const std::optional<QString> name = headerName(text)) {
            doc.sections_.append(Section{text, *name, {}, {}});
            continue;
        }
        if (doc.sections_.isEmpty())
            doc.preamble_.append(parseLine(text));
        else
            doc.sections_.last().lines.append(parseLine(text));
    }
    for (Section& s : doc.sections_)
        s.reindex();
    doc.reindexSections();
    return doc;
}

QByteArray IniDocument::serialize() const {
    QString text;
    auto put = [&text](const QString& line) {
        text += line;
        text += QLatin1String("\r\n");
    };
    for (const Line& l : preamble_)
        put(l.text);
    for (const Section& s : sections_) {
        put(s.header);
        for (const Line& l : s.lines)
            put(l.text);
    }
    // A first line that itself begins with a byte-order mark gets the file's own mark in front,
    // which reading drops again; otherwise that line would lose its mark on the next read.
    if (text.startsWith(QChar(0xFEFF)))
        return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    return text.toUtf8();
}

const IniDocument::Line* IniDocument::find(const QString& section, const QString& key) const {
    const auto sections = sectionsByName_.constFind(fold(section));
    if (sections == sectionsByName_.cend())
        return nullptr;
    const QString k = fold(key);
    for (const int si : *sections) {
        const Section& s = sections_[si];
        const auto hit = s.firstEntry.constFind(k);
        if (hit != s.firstEntry.cend())
            return &s.lines[*hit];
    }
    return nullptr;
}

bool IniDocument::hasKey(const QString& section, const QString& key) const {
    return find(section, key) != nullptr;
}

QString IniDocument::value(const QString& section, const QString& key) const {
    const Line* line = find(section, key);
    if (!line)
        return {};
    QStringView v = line->rawValue();
    const qsizetype nul = v.indexOf(QChar(u'\0'));
    if (nul >= 0)
        v.truncate(nul);
    v = trimmedView(v);
    if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
        v = v.mid(1, v.size() - 2);
    return v.toString();
}

void IniDocument::set(const QString& sectionName, const QString& keyName, const QString& value) {
    const QString section = trimBlanks(oneLine(sectionName));
    const QString key = trimBlanks(oneLine(keyName));
    const QString text = key + u'=' + oneLine(value);

    auto sections = sectionsByName_.find(fold(section));
    if (sections == sectionsByName_.end()) {
        sections_.append(Section{u'[' + section + u']', section, {}, {}});
        sections = sectionsByName_.insert(fold(section), {int(sections_.size()) - 1});
    }
    const QString k = fold(key);
    for (const int si : *sections) {
        Section& s = sections_[si];
        const auto hit = s.firstEntry.constFind(k);
        if (hit != s.firstEntry.cend()) {
            Line& line = s.lines[*hit];
            line = Line::entry(line.key().toString(), oneLine(value));
            return;
        }
    }
    // New key: after the last entry of the first occurrence, so that trailing blank lines
    // and comments stay between this section and the next.
    Section& s = sections_[sections->first()];
    qsizetype at = s.lines.size();
    while (at > 0 && !s.lines[at - 1].isEntry() && trimmedView(s.lines[at - 1].text).isEmpty())
        --at;
    Line line = parseLine(text);
    if (!line.isEntry()) // a key beginning with ";" or blank: still write it as an entry
        line = Line::entry(key, oneLine(value));
    s.lines.insert(at, line);
    if (at == s.lines.size() - 1)
        s.firstEntry.insert(k, int(at));
    else
        s.reindex();
}

void IniDocument::removeSection(const QString& section) {
    const auto sections = sectionsByName_.constFind(fold(section));
    if (sections == sectionsByName_.cend())
        return;
    const QList<int> positions = *sections;
    for (qsizetype i = positions.size() - 1; i >= 0; --i)
        sections_.removeAt(positions[i]);
    reindexSections();
}

void IniDocument::removeKey(const QString& section, const QString& key) {
    const auto sections = sectionsByName_.constFind(fold(section));
    if (sections == sectionsByName_.cend())
        return;
    const QString k = fold(key);
    for (const int si : *sections) {
        Section& s = sections_[si];
        if (!s.firstEntry.contains(k))
            continue;
        s.lines.removeIf([&k](const Line& l) { return l.isEntry() && fold(l.key()) == k; });
        s.reindex();
    }
}

QStringList IniDocument::sectionNames() const {
    QStringList names;
    for (const Section& s : sections_) {
        if (sectionsByName_.value(fold(s.name)).first() == &s - sections_.data())
            names.append(s.name);
    }
    return names;
}

} // namespace vx
