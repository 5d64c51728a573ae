// The holidays window: named runs of days off that hold for every employee.
#pragma once

#include <QDialog>

class QAction;
class QDateEdit;
class QLabel;
class QLineEdit;
class QSpinBox;
class QToolBar;

namespace rotaworks {

class TDM;
class TFieldGrid;

// The holidays: named runs of consecutive days off that hold for every employee. Each opening is
// written to the operator log.
class TFrmHoliday : public QDialog {
    Q_OBJECT
public:
    explicit TFrmHoliday(TDM& dm, QWidget* parent = nullptr);
    // 1 while a holiday is added, 2 otherwise.
    int mode() const { return mode_; }

    void DB_HolidayChangeNodeEx();
    void T_InsertClick();
    void T_EditClick();
    void T_SaveClick();
    void T_CancelClick();
    void T_DelClick();

    QToolBar* ToolBar1;
    QAction* T_Insert;
    QAction* T_Del;
    QAction* T_Edit;
    QAction* T_Save;
    QAction* T_Cancel;
    TFieldGrid* DB_Holiday;
    QLabel* Label1;
    QLineEdit* H_Name;
    QLabel* Label2;
    QDateEdit* H_Date;
    QLabel* Label3;
    QSpinBox* H_Day;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void setBrowsing(bool browsing);
    void reopen(int holidayid);
    int currentId() const;

    TDM& dm_;
    int mode_ = 2;
};

} // namespace rotaworks
