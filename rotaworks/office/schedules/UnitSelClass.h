// Assigns shifts to the current employee and copies them to the other selected employees.
#pragma once

#include "records/LogSearch.h"

#include <QDialog>
#include <functional>
#include <vector>

class QDateEdit;
class QGroupBox;
class QLabel;
class QPushButton;

namespace rotaworks {

class TDM;
class TFieldGrid;
class TSlotGrid;

// Assigns shifts to the current employee for ranges of dates, at once in the database, and on OK
// gives every other selected employee a copy of the current employee's assignments.
class TFrmSelClass : public QDialog {
    Q_OBJECT
public:
    // `current`: the employee under the schedule window's cursor; `selected`: the employees selected
    // there, in the order of their selection; `refresh` fills the schedule window's list again.
    TFrmSelClass(TDM& dm, const QString& current, std::vector<EmployeeEntry> selected,
                 std::function<void()> refresh, QWidget* parent = nullptr);

    void DB_ClassChangeNodeEx();
    void B_ListSelectCell(int row, int column);
    void S_AddClick();
    void S_DelClick();
    void S_OKClick();

    // The pause after the copy, so that its last text can be read.
    int CloseDelayMs = 1000;

    QLabel* Label1;
    TFieldGrid* DB_Class;
    QLabel* Label2;
    TSlotGrid* B_List;
    QGroupBox* GroupBox1;
    QLabel* Label3;
    QDateEdit* SDate;
    QLabel* Label4;
    QDateEdit* Edate;
    QLabel* Label5;
    TFieldGrid* DB_BClass;
    QPushButton* S_Add;
    QPushButton* S_Del;
    QPushButton* S_OK;
    QPushButton* S_Exit;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void reopenAssignments();

    TDM& dm_;
    QString current_;
    std::vector<EmployeeEntry> selected_;
    std::function<void()> refresh_;
};

} // namespace rotaworks
