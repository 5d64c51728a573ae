// The parts the search windows share: the maximised dialog, its tool bar and the period box.
#pragma once

#include <QString>

class QComboBox;
class QDateEdit;
class QDialog;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimeEdit;
class QToolBar;
class QWidget;

namespace rotaworks {

class TDeptCombo;

// The parts the office's search windows share: a maximized dialog with a text tool bar, and the
// "起止时间" period box of from/to date and time pickers over a whole day.

// Names the window, gives it its caption and the dialog frame with maximize and close, shown maximized.
void SetupMaximizedDialog(QDialog* dialog, const char* name, const QString& title);

// The window's tool bar "ToolBar1", showing its actions as text.
QToolBar* TextToolBar(QWidget* parent);

struct SearchPeriod {
    QGroupBox* box;
    QLabel* fromLabel;
    QDateEdit* startDate;
    QTimeEdit* startTime;
    QLabel* toLabel;
    QDateEdit* endDate;
    QTimeEdit* endTime;
};

// The period box "GroupBox1" with S_Date/S_Time from 00:00:01 and E_Date/E_Time to 23:59:59 in a row;
// the labels "从" and "到" carry the names given.
SearchPeriod BuildSearchPeriod(QWidget* parent, const char* fromLabelName, const char* toLabelName);

struct DeptEmployeeSearch {
    QLabel* deptLabel;
    TDeptCombo* dept;
    QLabel* codeLabel;
    QComboBox* code;
    SearchPeriod period;
    QHBoxLayout* row;
};

// The search row of the punch windows: "工作部门:" Label1 with U_Dept, "员工编号:" Label2 with U_Code,
// and the period box (Label3, Label4), laid out in `row`.
DeptEmployeeSearch BuildDeptEmployeeSearch(QWidget* parent);

// The employee search of the employee windows: the label `labelName` "输入员工信息进行模糊查询", the
// text U_Sel and the button T_Sel.
void BuildEmployeeSearchRow(QWidget* parent, const char* labelName, QLabel*& label, QLineEdit*& text,
                            QPushButton*& button);

} // namespace rotaworks
