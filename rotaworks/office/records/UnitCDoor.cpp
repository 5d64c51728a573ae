// The door permission window: who may open doors, stored in Userinfo.MgFlag at once.
#include "records/UnitCDoor.h"

#include "app/LangCaptions.h"
#include "app/OfficeGlobals.h"
#include "app/OfficeLang.h"
#include "database/DataModule.h"
#include "database/DbTransaction.h"
#include "input/DeptTree.h"
#include "records/LogSearch.h"
#include "widgets/FormParts.h"
#include "widgets/OfficeBoxes.h"

#include <QAction>
#include <QActionGroup>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableWidget>
#include <QVBoxLayout>

namespace rotaworks {

namespace {

// Lists the employees in the operator's department scope and writes their door flag to the
// database the moment it changes. `reload` fills the table from a query, and `applyFilter` then
// hides rows according to the checked display mode. A tick goes through the `itemChanged` handler
// and a menu command through `setListed`; both end in `SetDoorFlags`. `filling_` separates the
// code's own cell changes from the operator's, so it must be set around every write to a flag
// cell. S_OK and S_Exit store nothing.
const QString kSection = QStringLiteral("FrmCDoor");
constexpr int kFlagColumn = 3;
// Holds the stored number beside the tick, because the tick alone cannot tell the values other
// than 0 and 2 apart.
constexpr int FlagRole = Qt::UserRole;

QString commText(const QString& key, const QString& def) {
    return GetLangText(QStringLiteral("CommResource"), key, def);
}

} // namespace

// Runs one prepared UPDATE per employee inside a single transaction and commits only after the
// last one has succeeded; any failure returns before the commit. An empty list executes no update
// and still commits. A userid without a row changes nothing and is not reported as an error.
bool SetDoorFlags(const QSqlDatabase& db, const QStringList& userids, int flag, QString* error) {
    // The transaction needs a non-const handle; the copy refers to the same connection as `db`, so
    // the query runs inside it.
    QSqlDatabase d = db;
    QSqlQuery q(db);
    TDbTransaction tx(d);
    if (!tx.begun(error)) return false;
    if (!q.prepare(QStringLiteral("UPDATE Userinfo SET MgFlag = ? WHERE Userid = ?"))) {
        if (error) *error = q.lastError().text();
        return false;
    }
    for (const QString& userid : userids) {
        // Positional binding starts again after each `exec`, so flag and userid must be added in
        // the order of the two placeholders on every pass.
        q.addBindValue(flag);
        q.addBindValue(userid);
        if (!q.exec()) {
            if (error) *error = q.lastError().text();
            return false;
        }
    }
    return tx.commit(error);
}

TFrmCDoor::TFrmCDoor(TDM& dm, QWidget* parent) : QDialog(parent), dm_(dm) {
    setObjectName(QStringLiteral("FrmCDoor"));
    setWindowTitle(QStringLiteral("员工门禁许可管理"));
    DB_User = new QTableWidget(0, 4, this);
    DB_User->setObjectName(QStringLiteral("DB_User"));
    DB_User->setHorizontalHeaderLabels(
        {QStringLiteral("编号"), QStringLiteral("姓名"), QStringLiteral("部门"), QStringLiteral("门禁许可")});
    DB_User->setSelectionBehavior(QAbstractItemView::SelectRows);
    DB_User->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DB_User->verticalHeader()->hide();
    DB_User->setContextMenuPolicy(Qt::CustomContextMenu);
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    auto item = [this](const char* name, const QString& caption, const QString& keys) {
        QAction* a = PopupMenu1->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(QKeySequence(keys));
        // Adding the action to the dialog as well makes its shortcut work while the popup menu is
        // closed.
        addAction(a);
        return a;
    };
    N1 = item("N1", QStringLiteral("全部员工门禁许可有效"), QStringLiteral("Ctrl+E"));
    N2 = item("N2", QStringLiteral("全部员工门禁许可无效"), QStringLiteral("Ctrl+D"));
    PopupMenu1->addSeparator();
    N4 = item("N4", QStringLiteral("显示全部员工"), QStringLiteral("Ctrl+A"));
    N5 = item("N5", QStringLiteral("仅显示门禁许可有效员工"), QStringLiteral("Ctrl+O"));
    // The group is exclusive, so checking N4 unchecks N5 and the reverse; `applyFilter` therefore
    // needs to ask only N5.
    auto* radio = new QActionGroup(this);
    for (QAction* a : {N4, N5}) {
        a->setCheckable(true);
        radio->addAction(a);
    }
    N4->setChecked(true);
    S_OK = SpeedButton("S_OK", QStringLiteral("确定(&O)"), this);
    S_Exit = SpeedButton("S_Exit", QStringLiteral("取消(&C)"), this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DB_User);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(S_OK);
    buttons->addWidget(S_Exit);
    layout->addLayout(buttons);
    resize(520, 420);

    connect(DB_User, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(DB_User->viewport()->mapToGlobal(at)); });
    connect(N1, &QAction::triggered, this, &TFrmCDoor::N1Click);
    connect(N2, &QAction::triggered, this, &TFrmCDoor::N2Click);
    connect(N4, &QAction::triggered, this, &TFrmCDoor::N4Click);
    connect(N5, &QAction::triggered, this, &TFrmCDoor::N5Click);
    connect(S_OK, &QPushButton::clicked, this, &TFrmCDoor::S_OKClick);
    connect(S_Exit, &QPushButton::clicked, this, &QDialog::reject);
    connect(DB_User, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* cell) {
        // `itemChanged` also fires for cells set by code. Without the `filling_` test, loading the
        // table would write each row back to the database. The column test leaves out the three
        // text columns.
        if (filling_ || cell->column() != kFlagColumn) return;
        const int flag = cell->checkState() == Qt::Checked ? DoorAllowed : DoorDenied;
        QString error;
        if (!SetDoorFlags(dm_.db(), {DB_User->item(cell->row(), 0)->text()}, flag, &error)) {
            DatabaseErrorBox(error, this);
            // The cell already shows the new tick although nothing was stored, so the table is
            // read again to show the database's state.
            reload();
            return;
        }
        // Storing the new number in the cell fires `itemChanged` once more; the guard keeps that
        // from causing a second UPDATE.
        filling_ = true;
        cell->setData(FlagRole, flag);
        filling_ = false;
        applyFilter();
    });
}

void TFrmCDoor::showEvent(QShowEvent* event) {
    ApplyFontSet(this);
    ApplyWindowCaption(this, kSection);
    ApplyControlCaptions(this, kSection);
    ApplyActionCaptions({N1, N2, N4, N5}, kSection);
    ApplyColumnCaptions(DB_User, kSection);
    // Each showing starts with all employees listed. This has to come before `reload`, whose last
    // step filters by the checked mode.
    N4->setChecked(true);
    reload();
    QDialog::showEvent(event);
}

// Rebuilds the table from the database. The left join keeps employees whose department has no row,
// with an empty department cell. If the query fails, the table stays empty.
void TFrmCDoor::reload() {
    QSqlQuery q(dm_.db());
    DB_User->setRowCount(0);
    if (!q.exec(QStringLiteral("SELECT u.Userid, u.Name, d.DeptName, u.MgFlag FROM Userinfo u "
                               "LEFT JOIN Dept d ON d.Deptid = u.Deptid WHERE %1 ORDER BY u.Userid")
                    .arg(DeptScopeCondition(QStringLiteral("u.Deptid"), CZY.DeptIds)))) {
        DatabaseErrorBox(q.lastError().text(), this);
        return;
    }
    filling_ = true;
    int row = 0;
    while (q.next()) {
        DB_User->insertRow(row);
        for (int c = 0; c < 3; ++c)
            DB_User->setItem(row, c, new QTableWidgetItem(q.value(c).toString()));
        auto* flag = new QTableWidgetItem;
        // A NULL flag reads as 0 here and so appears as denied.
        const int value = q.value(3).toInt();
        flag->setData(FlagRole, value);
        // The cell is user-checkable but not user-tristate, so clicking a partly checked cell
        // makes it checked and stores 2.
        flag->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        // Any other value (a terminal privilege level) shows neither state until one is chosen.
        flag->setCheckState(value == DoorAllowed  ? Qt::Checked
                            : value == DoorDenied ? Qt::Unchecked
                                                  : Qt::PartiallyChecked);
        DB_User->setItem(row, kFlagColumn, flag);
        ++row;
    }
    filling_ = false;
    applyFilter();
}

// Compares the stored number and not the tick. With flags 2, 0 and 3, the allowed-only mode leaves
// just the first row visible.
void TFrmCDoor::applyFilter() {
    const bool allowedOnly = N5->isChecked();
    for (int row = 0; row < DB_User->rowCount(); ++row)
        DB_User->setRowHidden(row, allowedOnly && DB_User->item(row, kFlagColumn)->data(FlagRole).toInt() !=
                                                      DoorAllowed);
}

// Hidden rows are left out, so the commands for all employees reach only those the current display
// mode shows.
QStringList TFrmCDoor::listedUserids() const {
    QStringList r;
    for (int row = 0; row < DB_User->rowCount(); ++row)
        if (!DB_User->isRowHidden(row)) r << DB_User->item(row, 0)->text();
    return r;
}

// Writes the flag for the visible rows in one go and then reloads, whether or not it succeeded, so
// that the ticks match the database. Setting the ticks one by one would instead start a separate
// transaction for each row.
void TFrmCDoor::setListed(int flag) {
    QString error;
    if (!SetDoorFlags(dm_.db(), listedUserids(), flag, &error)) DatabaseErrorBox(error, this);
    reload();
}

void TFrmCDoor::N1Click() {
    setListed(DoorAllowed);
}

void TFrmCDoor::N2Click() {
    setListed(DoorDenied);
}

void TFrmCDoor::N4Click() {
    // `setChecked` does not emit `triggered`, so this cannot call itself again; it also keeps the
    // mode right when the method is called directly.
    N4->setChecked(true);
    applyFilter();
}

void TFrmCDoor::N5Click() {
    N5->setChecked(true);
    applyFilter();
}

void TFrmCDoor::S_OKClick() {
    if (!ConfirmText(commText(QStringLiteral("UpdateUser"), QStringLiteral(" 确定要更新员工门禁许可吗?")),
                     this))
        return;
    InformationBox(commText(QStringLiteral("UpdateOk"), QStringLiteral("更新员工门禁许可完成！")), this);
}

} // namespace rotaworks
