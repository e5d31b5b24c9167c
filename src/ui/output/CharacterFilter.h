#pragma once

#include <QValidator>
#include <functional>

namespace vx::ui {

// An edit box validator that drops the characters a box does not take, however they arrive:
// typed, pasted or dropped. The rest of the text stays, and the caret keeps its place.
class CharacterFilter : public QValidator {
    Q_OBJECT
public:
    CharacterFilter(std::function<bool(QChar)> accepts, QObject* parent);

    State validate(QString& input, int& pos) const override;

    // Digits only (the number boxes).
    static CharacterFilter* digits(QObject* parent);
    // Everything but the characters a name template never holds.
    static CharacterFilter* nameTemplate(QObject* parent);

private:
    std::function<bool(QChar)> accepts_;
};

} // namespace vx::ui
