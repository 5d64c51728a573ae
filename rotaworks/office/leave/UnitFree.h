// Business trips and leave of one employee or a department, added, changed and deleted.
#pragma once

#include <QColor>
#include <QDialog>
#include <QList>

class QAction;
class QComboBox;
class QDate;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QTimeEdit;
class QToolBar;

namespace rotaworks {

struct ReportDoc;
class TDM;
class TDeptCombo;
class TFieldGrid;

// Business trips and leave: the periods that overlap a time range for one employee or a department,
// added, changed and deleted one at a time, each coloured by its leave class, printed as a report.
// Each opening is written to the operator log.
class TFrmFree : public QDialog {
    Q_OBJECT
public:
    explicit TFrmFree(TDM& dm, QWidget* parent = nullptr);

    // 1 while a new period is entered, 2 otherwise.
    int editMode() const { return editMode_; }
    QColor LeaveColor(const QString& className) const;

    // Chooses the employee's entry of U_code (none when the list lacks it) and both dates.
    void Preset(const QString& ucode, const QString& uname, const QDate& day);

    void U_DeptChange();
    void T_InsertClick();
    void T_EditClick();
    void T_DelClick();
    void T_SaveClick();
    void T_CancelClick();
    void T_SearchClick();
    void T_ReportClick();
    // The report of the listed periods, as the report button previews it.
    ReportDoc ReportDocument() const;

    QToolBar* ToolBar1;
    QAction* T_Insert;
    QAction* T_Del;
    QAction* T_Edit;
    QAction* T_Save;
    QAction* T_Cancel;
    QAction* T_Search;
    QAction* T_Report;
    QGroupBox* GroupBox1;
    QLabel* Label1;
    TDeptCombo* U_Dept;
    QLabel* Label2;
    QComboBox* U_code;
    QLabel* Label3;
    QComboBox* U_type;
    QLabel* Label4;
    QDateEdit* Sdate;
    QTimeEdit* Stime;
    QLabel* Label5;
    QDateEdit* Edate;
    QTimeEdit* Etime;
    QLabel* Label6;
    QLineEdit* U_why;
    TFieldGrid* DB_Free;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void setBrowsing(bool browsing);
    bool singleEmployee();
    void showRows(int currentLsh);

    TDM& dm_;
    int editMode_ = 2;
    bool entering_ = false;
    bool searched_ = false;
    QString searchFrom_;
    QString searchTo_;
    QString searchUserid_;
    QString searchDepts_;
    QList<int> keptLsh_; // periods stored since the last search, shown with its rows
};

} // namespace rotaworks
