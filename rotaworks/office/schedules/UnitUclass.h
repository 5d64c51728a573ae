// The employee schedule window: assignments and temporary shifts over a date range.
#pragma once

#include "records/LogSearch.h"

#include <QDialog>
#include <vector>

class QAction;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolBar;
class QTreeWidget;

namespace rotaworks {

class TDM;
class TFieldGrid;
class TSlotGrid;

// The employee schedules: employees picked by department or search, the schedule of the current one
// over a date range (up to four time tables a day), the shift assignment and the shift editor, and
// temporary shifts set or removed for the selected employees over that range.
class TFrmUclass : public QDialog {
    Q_OBJECT
public:
    explicit TFrmUclass(TDM& dm, QWidget* parent = nullptr);

    bool editing() const { return editing_; }

    void DeptListClick();
    void T_SelClick();
    void T_AllClick();
    void T_NoneClick();
    void DB_UserColumnClick(int column);
    void DB_UserChangeNodeEx();
    void SDateChange();
    void B_ListSelectCell(int row, int column);
    void T_ShiftClick();
    void T_ArrangeClick();
    void T_SetClick();
    void T_SaveClick();
    void T_CancelClick();
    void T_addClick();
    void T_delClick();
    void T_ClearClick();
    void T_DeleteClick();
    // Puts the name into the first free slot of the day row unless the row holds it already.
    void AddTimeToRow(const QString& name, int row);

    QWidget* TBDock1;
    QToolBar* TBToolbar1;
    QAction* T_All;
    QAction* T_None;
    QAction* T_Arrange;
    QAction* T_Shift;
    QTreeWidget* DeptList;
    QLabel* Label1;
    QLineEdit* U_Sel;
    QPushButton* T_Sel;
    TFieldGrid* DB_User;
    QGroupBox* GroupBox1;
    QLabel* Label2;
    QDateEdit* SDate;
    QLabel* Label3;
    QDateEdit* EDate;
    QToolBar* TBToolbar2;
    QAction* T_Delete;
    QAction* T_Set;
    QAction* T_Save;
    QAction* T_Cancel;
    QAction* T_add;
    QAction* T_Del;
    QAction* T_Clear;
    TSlotGrid* B_List;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void buildDayGrid(bool languageWeekdays);
    void setEditingState(bool editing);
    void openUsers(const Statement& statement);
    std::vector<EmployeeEntry> selectedEmployees() const;
    QString currentUserid() const;
    QString rangeQuestion(const char* key, const QString& def) const;

    TDM& dm_;
    bool editing_ = false;
    Statement users_;
    int sortColumn_ = -1;
    bool sortAscending_ = true;
};

} // namespace rotaworks
