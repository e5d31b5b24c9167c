#include "core/batch/Shard.h"

#include <QDir>
#include <QHash>

namespace vx {

namespace {

// Small whole numbers only: no sign, no blanks, no more than a million slices.
std::optional<int> count(const QString& text) {
    if (text.isEmpty() || text.size() > 7)
        return std::nullopt;
    for (const QChar c : text) {
        if (!c.isDigit() || c.unicode() > 127)
            return std::nullopt;
    }
    return text.toInt();
}

} // namespace

QString Shard::text() const {
    return QString::number(index + 1) + u'/' + QString::number(count);
}

std::vector<bool> rowsOfShard(const QList<PhotoItem>& photos, const Shard& shard) {
    std::vector<bool> rows(static_cast<std::size_t>(photos.size()), true);
    if (shard.whole())
        return rows;
    QHash<QString, int> slices; // source -> its slice
    for (qsizetype row = 0; row < photos.size(); ++row) {
        const QString source = QDir::cleanPath(photos[row].sourcePath());
        auto it = slices.find(source);
        if (it == slices.end())
            it = slices.insert(source, static_cast<int>(slices.size() % shard.count));
        rows[static_cast<std::size_t>(row)] = it.value() == shard.index;
    }
    return rows;
}

std::optional<Shard> parseShard(const QString& text, const QString& indexVariable, QString* error) {
    const qsizetype slash = text.indexOf(u'/');
    const std::optional<int> n = slash < 0 ? std::nullopt : count(text.mid(slash + 1));
    if (!n || *n < 1) {
        *error = QStringLiteral("--shard takes K/N (K from 1 to N), not %1").arg(text);
        return std::nullopt;
    }
    Shard shard;
    shard.count = *n;
    const QString k = text.left(slash);
    if (!indexVariable.isEmpty()) {
        if (!k.isEmpty()) {
            *error = QStringLiteral("with --shard-index-from, --shard takes /N, not %1").arg(text);
            return std::nullopt;
        }
        const QString value = qEnvironmentVariable(indexVariable.toLocal8Bit().constData());
        const std::optional<int> index = count(value.trimmed());
        if (!index || *index >= *n) {
            *error = QStringLiteral("%1 holds \"%2\", not an index from 0 to %3")
                         .arg(indexVariable, value)
                         .arg(*n - 1);
            return std::nullopt;
        }
        shard.index = *index;
        return shard;
    }
    const std::optional<int> index = count(k);
    if (!index || *index < 1 || *index > *n) {
        *error = QStringLiteral("--shard takes K/N (K from 1 to N), not %1").arg(text);
        return std::nullopt;
    }
    shard.index = *index - 1;
    return shard;
}

} // namespace vx
