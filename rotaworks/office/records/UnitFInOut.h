// Forgotten punches: adds one punch at a time for one employee, each logged.
#pragma once

#include <QDate>
#include <QDialog>

class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QTimeEdit;

namespace rotaworks {

class TDM;
class TDeptCombo;

// Forgotten punches: an operator adds one punch at a time for one employee, with date, time and
// record type; each is logged in the record modification log, from which it can be undone.
class TFrmFInout : public QDialog {
    Q_OBJECT
public:
    explicit TFrmFInout(TDM& dm, QWidget* parent = nullptr);

    // The statistics window opens the form on a shift row: its employee and its date.
    void Preset(const QString& ucode, const QString& uname, const QDate& udate);

    void U_DeptChange();
    void S_OKClick();

    QLabel* Label1;
    TDeptCombo* U_Dept;
    QLabel* Label2;
    QComboBox* U_Code;
    QLabel* Label3;
    QComboBox* U_type;
    QLabel* Label4;
    QDateEdit* U_date;
    QTimeEdit* U_time;
    QPushButton* S_OK;
    QPushButton* S_Exit;

protected:
    void showEvent(QShowEvent* event) override;

private:
    TDM& dm_;
};

} // namespace rotaworks
