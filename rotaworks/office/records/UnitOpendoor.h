// The door-open records of the chosen employees and period, and their report.
#pragma once

#include <QDialog>
#include <QSqlDatabase>
#include <vector>

class QAction;
class QComboBox;
class QDateEdit;
class QLabel;
class QTableWidget;
class QTimeEdit;

namespace rotaworks {

class TDM;
class TDeptCombo;
struct ReportDoc;

// A door-open record: a punch of the type "M".
struct DoorOpenRecord {
    QString Deptname;
    QString Userid;
    QString Username;
    QString CheckTime;
    QString Sensorid;
};

// The door-open records of [from, to] of the employee `userid`, or, with it empty, of the
// departments `deptIds`; ordered by employee, then moment.
bool LoadDoorOpenRecords(const QSqlDatabase& db, const QString& from, const QString& to,
                         const QString& userid, const QString& deptIds, std::vector<DoorOpenRecord>* records,
                         QString* error = nullptr);

// The printed list: two columns of records a page, a heading at each change of department.
ReportDoc DoorOpenReport(const std::vector<DoorOpenRecord>& records, const QDate& from, const QDate& to);

// The door-open record window: lists, prints and exports the door-open records of a range.
class TFrmOpenDoor : public QDialog {
    Q_OBJECT
public:
    explicit TFrmOpenDoor(TDM& dm, QWidget* parent = nullptr);

    void U_DeptChange();
    void S_SearchClick();
    void S_ReportClick();
    void S_ExportClick();

    TDeptCombo* U_Dept;
    QComboBox* U_Code;
    QDateEdit* S_Date;
    QTimeEdit* S_Time;
    QDateEdit* E_Date;
    QTimeEdit* E_Time;
    QAction* S_Search;
    QAction* S_Report;
    QAction* S_Export;
    QAction* S_Close;
    QTableWidget* DB_Record;
    QLabel* SB_Panel0;
    QLabel* SB_Panel1;

protected:
    void showEvent(QShowEvent* event) override;

private:
    TDM& dm_;
    std::vector<DoorOpenRecord> records_;
};

} // namespace rotaworks
