// The parts the search windows share: the maximised dialog, its tool bar and the period box.
#include "widgets/SearchHeader.h"

#include "widgets/DeptWidgets.h"
#include "widgets/FormParts.h"

#include <QComboBox>

#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>

namespace rotaworks {

void SetupMaximizedDialog(QDialog* dialog, const char* name, const QString& title) {
    dialog->setObjectName(QString::fromLatin1(name));
    dialog->setWindowTitle(title);
    // Replaces the whole set of flags, and Qt hides a window that is already visible when they
    // change, so call this before showing the dialog.
    dialog->setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                           Qt::WindowCloseButtonHint);
    // Only a state for the next show; the caller still has to show the dialog.
    dialog->setWindowState(Qt::WindowMaximized);
}

QToolBar* TextToolBar(QWidget* parent) {
    auto* bar = new QToolBar(parent);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return bar;
}

SearchPeriod BuildSearchPeriod(QWidget* parent, const char* fromLabelName, const char* toLabelName) {
    // The struct only points at the widgets: the box belongs to `parent`, which deletes it, and
    // placing it in a layout is left to the caller.
    SearchPeriod p{};
    p.box = new QGroupBox(QStringLiteral("起止时间"), parent);
    p.box->setObjectName(QStringLiteral("GroupBox1"));
    p.fromLabel = NamedLabel(fromLabelName, QStringLiteral("从"), p.box);
    p.startDate = Picker<QDateEdit>("S_Date", p.box);
    p.startTime = Picker<QTimeEdit>("S_Time", p.box);
    // With both dates on the same day, the two times span 00:00:01 to 23:59:59, so the user need
    // only pick dates.
    p.startTime->setTime(QTime(0, 0, 1));
    p.toLabel = NamedLabel(toLabelName, QStringLiteral("到"), p.box);
    p.endDate = Picker<QDateEdit>("E_Date", p.box);
    p.endTime = Picker<QTimeEdit>("E_Time", p.box);
    p.endTime->setTime(QTime(23, 59, 59));
    auto* row = new QHBoxLayout(p.box);
    // The casts give the braced list one element type, without which the loop would not compile;
    // its order is the order shown from left to right.
    for (QWidget* w : {static_cast<QWidget*>(p.fromLabel), static_cast<QWidget*>(p.startDate),
                       static_cast<QWidget*>(p.startTime), static_cast<QWidget*>(p.toLabel),
                       static_cast<QWidget*>(p.endDate), static_cast<QWidget*>(p.endTime)})
        row->addWidget(w);
    return p;
}

DeptEmployeeSearch BuildDeptEmployeeSearch(QWidget* parent) {
    DeptEmployeeSearch s{};
    s.deptLabel = NamedLabel("Label1", QStringLiteral("工作部门:"), parent);
    s.dept = new TDeptCombo(parent);
    s.dept->setObjectName(QStringLiteral("U_Dept"));
    s.dept->setMinimumWidth(150);
    s.codeLabel = NamedLabel("Label2", QStringLiteral("员工编号:"), parent);
    s.code = new QComboBox(parent);
    s.code->setObjectName(QStringLiteral("U_Code"));
    s.code->setMinimumWidth(180);
    s.period = BuildSearchPeriod(parent, "Label3", "Label4");
    // Made without a parent, so the caller must add it to a layout of `parent`, which then owns
    // and places it.
    s.row = new QHBoxLayout;
    s.row->addWidget(s.deptLabel);
    s.row->addWidget(s.dept);
    s.row->addWidget(s.codeLabel);
    s.row->addWidget(s.code);
    s.row->addWidget(s.period.box);
    // Takes the spare width of a wide window, keeping the fields together at the left.
    s.row->addStretch();
    return s;
}

// Overwrites the three pointers passed in with new widgets owned by `parent`; laying them out and
// connecting the button stay with the caller.
void BuildEmployeeSearchRow(QWidget* parent, const char* labelName, QLabel*& label, QLineEdit*& text,
                            QPushButton*& button) {
    label = NamedLabel(labelName, QStringLiteral("输入员工信息进行模糊查询"), parent);
    text = new QLineEdit(parent);
    text->setObjectName(QStringLiteral("U_Sel"));
    text->setToolTip(QStringLiteral("在此输入员工编号，姓名，电话，职务进行查找"));
    button = SpeedButton("T_Sel", QStringLiteral("查询"), parent);
    button->setToolTip(QStringLiteral("查询"));
}

} // namespace rotaworks
