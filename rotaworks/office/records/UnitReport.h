// The first-and-last punch report window, searched, printed and exported.
#pragma once

#include "records/FirstLastReport.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QPushButton;
class QTableView;
class QTimeEdit;

namespace rotaworks {

class TDM;
class TDeptCombo;

// The report query window: the first and last punch of every employee and day of a range, with
// total, rest, net, normal time, overtime and shortfall; shown, exported and printed.
class TFrmReport : public QDialog {
    Q_OBJECT
public:
    explicit TFrmReport(TDM& dm, QWidget* parent = nullptr);

    void U_DeptChange();
    void S_SearchClick();
    void S_ReportClick();
    void S_ExportClick();

    const std::vector<MemReportRow>& MemReport() const { return rows_; }

    TDeptCombo* U_Dept;
    QComboBox* U_Code;
    QDateEdit* S_Date;
    QTimeEdit* S_Time;
    QDateEdit* E_Date;
    QTimeEdit* E_Time;
    QPushButton* S_Search;
    QPushButton* S_Report;
    QPushButton* S_Export;
    QTableView* DB_Record;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // What the last search read: the raw export reads its punches again.
    struct Search {
        QString from;
        QString to;
        QString userid;
        QString deptIds;
        int punches = 0;
    };
    TDM& dm_;
    std::vector<MemReportRow> rows_;
    Search search_;
    class RowsModel;
    RowsModel* model_;
};

} // namespace rotaworks
