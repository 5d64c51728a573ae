// Asks for the name of a new or renamed department.
#include "staff/UnitInputDept.h"

#include "TypingLimit.h"
#include "main/LangForm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace polldesk {

// Prompts for a department name and hands it back through EnteredDeptName. SetName may fill the
// field beforehand, but the result is set only when S_OKClick accepts, so the caller should read
// it after the dialog closes with acceptance.
TFrmInputDept::TFrmInputDept(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FrmInputDept"));
    setWindowTitle(QStringLiteral("输入部门名称"));
    auto* label = new QLabel(QStringLiteral("请输入部门名称："), this);
    label->setObjectName(QStringLiteral("Label1"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    platform::LimitTyping(Edit1, 50);
    S_OK = new QPushButton(QStringLiteral("确定(&O)"), this);
    S_OK->setObjectName(QStringLiteral("S_OK"));
    S_OK->setDefault(true);
    S_Exit = new QPushButton(QStringLiteral("取消(&C)"), this);
    S_Exit->setObjectName(QStringLiteral("S_Exit"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(S_OK);
    buttons->addWidget(S_Exit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(Edit1);
    layout->addLayout(buttons);
    connect(S_OK, &QPushButton::clicked, this, &TFrmInputDept::S_OKClick);
    connect(S_Exit, &QPushButton::clicked, this, &TFrmInputDept::S_ExitClick);
}

void TFrmInputDept::SetName(const QString& name) {
    Edit1->setText(name);
}

void TFrmInputDept::showEvent(QShowEvent* event) {
    ApplyFormLanguage(this);
    QDialog::showEvent(event);
}

void TFrmInputDept::S_OKClick() {
    // An empty name is ignored and the dialog stays open. The test is for no characters at all, so
    // a name of spaces passes.
    if (Edit1->text().isEmpty()) return;
    entered_ = Edit1->text();
    accept();
}

void TFrmInputDept::S_ExitClick() {
    // Clearing drops a name accepted earlier, should the same dialog object be shown again.
    entered_.clear();
    reject();
}

} // namespace polldesk
