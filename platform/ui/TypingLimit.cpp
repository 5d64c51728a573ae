// The typing limit of an edit, kept by a validator that lets the program's own texts through.
#include "TypingLimit.h"

#include <QLineEdit>

#include <QRegularExpression>
#include <QValidator>
#include <algorithm>

namespace platform {

namespace {

class TypingLimitValidator : public QValidator {
public:
    TypingLimitValidator(QLineEdit* edit, int length, const QString& pattern)
        : QValidator(edit), edit_(edit), shown_(edit->text().size()) {
        Limit(length, pattern);
        connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) { shown_ = text.size(); });
    }

    void Limit(int length, const QString& pattern) {
        length_ = length;
        pattern_.setPattern(pattern.isEmpty() ? QString() : QRegularExpression::anchoredPattern(pattern));
    }

    State validate(QString& input, int&) const override {
        // QLineEdit clears its modified flag before it checks a text that the program sets, and
        // raises it before it checks a change that the user makes: only the user's changes are
        // limited.
        if (!edit_->isModified()) return Acceptable;
        if (!pattern_.pattern().isEmpty() && !pattern_.match(input).hasMatch()) return Invalid;
        return input.size() <= std::max<qsizetype>(length_, shown_) ? Acceptable : Invalid;
    }

private:
    QLineEdit* edit_;
    int length_ = 0;
    qsizetype shown_; // the length of the text before the change being checked
    QRegularExpression pattern_;
};

} // namespace

void LimitTyping(QLineEdit* edit, int length, const QString& pattern) {
    edit->setMaxLength(32767);
    for (QValidator* v : edit->findChildren<QValidator*>(Qt::FindDirectChildrenOnly))
        if (auto* limit = dynamic_cast<TypingLimitValidator*>(v); limit && edit->validator() == limit) {
            limit->Limit(length, pattern);
            return;
        }
    edit->setValidator(new TypingLimitValidator(edit, length, pattern));
}

} // namespace platform
