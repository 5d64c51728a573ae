// Moves the chosen employees to a department picked in a tree.
#include "staff/UnitSdept.h"

#include "MessageBox.h"
#include "app/LangText.h"
#include "app/UnitDM.h"
#include "main/LangForm.h"
#include "staff/DeptTree.h"
#include "users/StaffData.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace polldesk {

// Lets the user pick a department in a tree and moves a fixed list of employees there. The
// constructor copies the employee ids and fills the tree; if that fails it reports the error, yet
// the dialog can still open. S_OKClick passes the ids and the department of the current node to
// MoveUsers in one call, and the dialog accepts only when that succeeds, so a caller can take
// acceptance as the sign to refresh.
TFrmSdept::TFrmSdept(const QStringList& userIds, QWidget* parent) : QDialog(parent), userIds_(userIds) {
    setObjectName(QStringLiteral("FrmSdept"));
    setWindowTitle(QStringLiteral("员工调动"));
    auto* label = new QLabel(QStringLiteral("请选择要调动到的部门："), this);
    label->setObjectName(QStringLiteral("Label1"));
    cxTreeView1 = new QTreeWidget(this);
    cxTreeView1->setObjectName(QStringLiteral("cxTreeView1"));
    SetUpDeptTree(cxTreeView1);
    S_OK = new QPushButton(QStringLiteral("确定(&O)"), this);
    S_OK->setObjectName(QStringLiteral("S_OK"));
    S_Exit = new QPushButton(QStringLiteral("取消(&C)"), this);
    S_Exit->setObjectName(QStringLiteral("S_Exit"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(S_OK);
    buttons->addWidget(S_Exit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(cxTreeView1, 1);
    layout->addLayout(buttons);
    resize(320, 400);
    connect(S_OK, &QPushButton::clicked, this, &TFrmSdept::S_OKClick);
    connect(S_Exit, &QPushButton::clicked, this, &QDialog::reject);

    QString error;
    if (!FillDeptTree(cxTreeView1, &error))
        platform::InfoBox(InfoCaption,
                          GetLangText(QStringLiteral("Resource"), QStringLiteral("ErrorDeptlist"),
                                      QStringLiteral("读取部门列表错误！")),
                          this);
}

void TFrmSdept::showEvent(QShowEvent* event) {
    ApplyFormLanguage(this);
    QDialog::showEvent(event);
}

void TFrmSdept::S_OKClick() {
    QTreeWidgetItem* node = cxTreeView1->currentItem();
    // With no node selected the click does nothing and the dialog stays open.
    if (!node || !DM) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString error;
    const bool ok = MoveUsers(DM->Database(), userIds_, NodeDeptId(node), &error);
    // The wait cursor is removed before the result is tested, so it does not stay on over the
    // error box or after closing.
    QApplication::restoreOverrideCursor();
    if (!ok) {
        platform::ErrorBox(InfoCaption, error, this);
        // Staying open after a failure lets the user pick again or cancel.
        return;
    }
    accept();
}

} // namespace polldesk
