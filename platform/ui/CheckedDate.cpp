// A date picker with a check box, where an unchecked box means "no date".
#include "CheckedDate.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>

namespace platform {

// Pairs a check box with a date editor that is enabled only while the box is checked. The editor
// keeps its date when unchecked, and date() still returns it, so callers must ask isChecked() or
// use text().
TCheckedDate::TCheckedDate(QWidget* parent) : QWidget(parent) {
    check_ = new QCheckBox(this);
    edit_ = new QDateEdit(this);
    edit_->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    edit_->setCalendarPopup(true);
    // Matches the unchecked start: toggled fires only on a change.
    edit_->setEnabled(false);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(check_);
    layout->addWidget(edit_, 1);
    connect(check_, &QCheckBox::toggled, edit_, &QWidget::setEnabled);
}

bool TCheckedDate::isChecked() const {
    return check_->isChecked();
}

void TCheckedDate::setChecked(bool checked) {
    check_->setChecked(checked);
}

QDate TCheckedDate::date() const {
    return edit_->date();
}

void TCheckedDate::setDate(const QDate& date) {
    edit_->setDate(date);
}

QString TCheckedDate::text() const {
    return isChecked() ? edit_->date().toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

} // namespace platform
