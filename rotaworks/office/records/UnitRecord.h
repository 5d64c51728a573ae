// The record browser: stored punches of an employee or department in a period.
#pragma once

#include "statistics/StatReports.h"
#include "widgets/GridExport.h"

#include <QDialog>

class QAction;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QMenu;
class QStatusBar;
class QTimeEdit;
class QToolBar;

namespace rotaworks {

class TDM;
class TDeptCombo;
class TFieldGrid;

// The record browser: the stored punches of an employee, or of a department and the departments
// below it, in a period; coloured by punch type, exported in three forms and printed grouped by
// employee. It changes nothing in the database.
class TFrmRecord : public QDialog {
    Q_OBJECT
public:
    explicit TFrmRecord(TDM& dm, QWidget* parent = nullptr);

    void U_DeptChange();
    void S_SearchClick();
    void S_ReportClick();
    void S_ExportClick();
    void S_LogClick();
    void N7Click();

    // The report of the current rows: a title, one group per employee with its punches and count,
    // the operator and the print moment at the foot.
    ReportDoc ReportDocument() const;
    // The search of the punches from :Rq1 to :Rq2 of the employees `who` (a condition on the
    // punch `c`), with each punch's employee name and department, by employee and time.
    static QString SearchStatement(const QString& who);
    // A report variable by name (without regard to case); empty for a name the report does not know.
    QString frReport1GetValue(const QString& name) const;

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
    QAction* S_Report;
    QAction* S_Export;
    QAction* S_Log;
    QMenu* PopupMenu1;
    QMenu* N1;
    QAction* N2;
    QAction* N3;
    QAction* N4;
    QAction* N5;
    QAction* N6;
    QAction* N10;
    QAction* N7;

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void showCount();
    void showSorting(bool sorting);
    bool writeRawRecords(const QString& path, const ExportProgress& progress, QString* error);
    QList<QAction*> columnItems() const;

    TDM& dm_;
    bool shown_ = false;
    bool employeesListed_ = false; // the employee list holds what the database has
};

} // namespace rotaworks
