// Moves the employees chosen in the employee window to another department.
#include "employees/UnitSdept.h"

#include "DialogParts.h"
#include "app/LangCaptions.h"
#include "database/DataModule.h"
#include "database/DbTransaction.h"
#include "widgets/DeptWidgets.h"
#include "widgets/FormParts.h"
#include "widgets/OfficeBoxes.h"

#include <QApplication>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace rotaworks {

namespace {

const QString kSection = QStringLiteral("FrmSdept");

// The node that the fill left selected: the parent of the department attached last, that is the
// parent with the greatest id; none when there are only roots.
QTreeWidgetItem* lastParent(QTreeWidget* tree) {
    QTreeWidgetItem* found = nullptr;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->childCount() > 0 && (!found || NodeDeptid(*it) > NodeDeptid(found))) found = *it;
    return found;
}

} // namespace

TFrmSdept::TFrmSdept(TDM& dm, QStringList userids, QWidget* parent)
    : QDialog(parent), dm_(dm), userids_(std::move(userids)) {
    setObjectName(QStringLiteral("FrmSdept"));
    setWindowTitle(QStringLiteral("员工调动"));
    platform::FixSize(this, QSize(226, 386));
    Label1 = NamedLabel("Label1", QStringLiteral("请选择要调动到的部门："), this);
    DeptList = NewDeptList(this);
    const platform::OkCancelButtons buttons = platform::AddOkCancelButtons(this, "S_OK", "S_Exit");
    S_OK = buttons.ok;
    S_Exit = buttons.cancel;
    auto* top = new QVBoxLayout(this);
    top->addWidget(Label1);
    top->addWidget(DeptList, 1);
    top->addLayout(buttons.row);
    connect(S_OK, &QPushButton::clicked, this, &TFrmSdept::S_OKClick);

    // FormCreate: every department, whatever the operator's rights.
    QSqlDatabase db = dm_.db();
    const bool filled = FillDeptPowerTree(db, DeptList);
    HideDeptChecks(DeptList);
    DeptList->setCurrentItem(lastParent(DeptList));
    if (!filled)
        WarningBox(ResText(QStringLiteral("ErrorDeptlist"),
                           QStringLiteral("读取部门列表错误，请重新进行部门管理！")),
                   this);
}

void TFrmSdept::setVisible(bool visible) {
    if (visible && !isVisible()) {
        ApplyFontSet(this);
        ApplyWindowCaption(this, kSection);
        ApplyControlCaptions(this, kSection);
        // In the middle of the screen, at the size its font gives it, not over the employee window;
        // placed before its native window is made, so that the window manager puts it there.
        platform::CentreOnScreen(this);
    }
    QDialog::setVisible(visible);
}

void TFrmSdept::S_OKClick() {
    const QTreeWidgetItem* node = DeptList->currentItem();
    if (!node) return;
    const int deptid = NodeDeptid(node);
    QString error;
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        QSqlDatabase db = dm_.db();
        // The moved employees go together or not at all.
        TDbTransaction tx(db);
        bool ok = tx.begun(&error);
        QSqlQuery q(db);
        ok = ok && q.prepare(QStringLiteral("UPDATE Userinfo SET Deptid = ? WHERE Userid = ?"));
        for (const QString& userid : userids_) {
            if (!ok) break;
            QApplication::processEvents();
            q.addBindValue(deptid);
            q.addBindValue(userid);
            ok = q.exec();
        }
        if (!ok && error.isEmpty()) error = q.lastError().text();
        // Undone before the query goes, so that a server can free its statement.
        if (ok) tx.commit(&error);
        else
            tx.rollback();
        QApplication::restoreOverrideCursor();
    }
    if (!error.isEmpty()) {
        DatabaseErrorBox(error, this);
        return;
    }
    accept();
}

} // namespace rotaworks
