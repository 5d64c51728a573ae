// A date picker with a check box, where an unchecked box means "no date".
#pragma once

#include <QDate>
#include <QWidget>

class QCheckBox;
class QDateEdit;

namespace platform {

// A date picker with a check box: unchecked means "no date".
class TCheckedDate : public QWidget {
    Q_OBJECT
public:
    explicit TCheckedDate(QWidget* parent = nullptr);
    bool isChecked() const;
    void setChecked(bool checked);
    QDate date() const;
    void setDate(const QDate& date);
    // "yyyy-MM-dd" when checked, else empty.
    QString text() const;

private:
    QCheckBox* check_;
    QDateEdit* edit_;
};

} // namespace platform
