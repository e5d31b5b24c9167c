#include "ui/output/CharacterFilter.h"

#include "core/batch/SettingsChanges.h"

namespace vx::ui {

CharacterFilter::CharacterFilter(std::function<bool(QChar)> accepts, QObject* parent)
    : QValidator(parent), accepts_(std::move(accepts)) {}

QValidator::State CharacterFilter::validate(QString& input, int& pos) const {
    QString kept;
    kept.reserve(input.size());
    int caret = pos;
    for (int i = 0; i < input.size(); ++i) {
        if (accepts_(input.at(i)))
            kept += input.at(i);
        else if (i < pos)
            --caret;
    }
    input = kept;
    pos = caret;
    return Acceptable;
}

CharacterFilter* CharacterFilter::digits(QObject* parent) {
    return new CharacterFilter([](QChar c) { return c >= u'0' && c <= u'9'; }, parent);
}

CharacterFilter* CharacterFilter::nameTemplate(QObject* parent) {
    return new CharacterFilter([](QChar c) { return !isForbiddenNameCharacter(c); }, parent);
}

} // namespace vx::ui
