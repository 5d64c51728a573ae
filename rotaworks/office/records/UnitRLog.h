// The record modification log: hand changes of punches, newest first, undone on request.
#pragma once

#include <QDialog>

class QAction;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QStatusBar;
class QTimeEdit;
class QToolBar;

namespace rotaworks {

class TDM;
class TDeptCombo;
class TFieldGrid;

// The record modification log: the hand changes of punches of a department or an employee whose
// punch times lie in a period, newest change first; the chosen changes can be undone.
class TFrmRLog : public QDialog {
    Q_OBJECT
public:
    explicit TFrmRLog(TDM& dm, QWidget* parent = nullptr);

    void U_DeptChange();
    void S_searchClick();
    void S_restoreClick();

    QLabel* Label1;
    TDeptCombo* U_Dept;
    QLabel* Label2;
    QComboBox* U_Code;
    QGroupBox* GroupBox1;
    QLabel* Label3;
    QDateEdit* S_Date;
    QTimeEdit* S_Time;
    QLabel* Label4;
    QDateEdit* E_Date;
    QTimeEdit* E_Time;
    TFieldGrid* DB_Record;
    QStatusBar* SB_;
    QLabel* SB_Panel0;
    QLabel* SB_Panel1;
    QLabel* SB_Panel2;
    QToolBar* ToolBar1;
    QAction* S_Search;
    QAction* S_restore;
    QAction* S_Close;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void showCount();

    TDM& dm_;
    bool shown_ = false;
};

} // namespace rotaworks
