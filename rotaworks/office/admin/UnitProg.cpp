// The external programs window: adds, changes and deletes the rows of OutProg.
#include "admin/UnitProg.h"

#include "MessageBox.h"
#include "admin/OutProgs.h"
#include "app/LangCaptions.h"
#include "app/OfficeLang.h"
#include "app/OfficeSettings.h"
#include "database/DataModule.h"
#include "widgets/Dialogs.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

namespace rotaworks {

namespace {

// Lists the external programs in a grid over dm_.TabProg and edits the current one in two text
// fields. The window is either viewing or editing, which SetEditing shows by switching the fields,
// the grid and the buttons against each other; mode_ further tells a new row from a changed one.
// Writes go straight to the database, after which Reopen loads the table again, picks the current
// row and refills the fields through DB_ProgChangeNodeEx. A handler that leaves editing must set
// mode_ back to 2 before that refill, which does nothing in mode 1.
const QString kSection = QStringLiteral("FrmProg");
const QString kRes = QStringLiteral("Resource");

QPushButton* command(QWidget* parent, const char* name, const char* caption) {
    auto* b = new QPushButton(QString::fromUtf8(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

QLabel* label(QWidget* parent, const char* name, const char* caption) {
    auto* l = new QLabel(QString::fromUtf8(caption), parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

} // namespace

TFrmProg::TFrmProg(TDM& dm, QWidget* parent) : QDialog(parent), dm_(dm) {
    setObjectName(QStringLiteral("FrmProg"));
    setWindowTitle(QStringLiteral("外接程序管理"));
    resize(560, 400);
    Label1 = label(this, "Label1", "外接程序名称:");
    Label2 = label(this, "Label2", "可执行程序:");
    Label3 = label(this, "Label3", "外接程序列表:");
    W_name = new QLineEdit(this);
    W_name->setObjectName(QStringLiteral("W_name"));
    W_path = new QLineEdit(this);
    W_path->setObjectName(QStringLiteral("W_path"));
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("..."));
    DB_Prog = new QTableView(this);
    DB_Prog->setObjectName(QStringLiteral("DB_Prog"));
    DB_Prog->setSelectionBehavior(QAbstractItemView::SelectRows);
    DB_Prog->setSelectionMode(QAbstractItemView::SingleSelection);
    DB_Prog->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DB_Prog->horizontalHeader()->setStretchLastSection(true);
    // The model goes in before the selection signal is connected below: setModel gives the view a
    // new selection model, and a connection to the earlier one would no longer report row changes.
    DB_Prog->setModel(&dm_.TabProg);
    T_Insert = command(this, "T_Insert", "增加(&A)");
    T_Edit = command(this, "T_Edit", "修改(&E)");
    T_Save = command(this, "T_Save", "保存(&S)");
    T_Cancel = command(this, "T_Cancel", "取消(&C)");
    T_Del = command(this, "T_Del", "删除(&D)");

    auto* grid = new QGridLayout(this);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(W_name, 0, 1, 1, 2);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(W_path, 1, 1);
    grid->addWidget(SpeedButton1, 1, 2);
    grid->addWidget(Label3, 2, 0, 1, 3);
    grid->addWidget(DB_Prog, 3, 0, 1, 3);
    auto* commands = new QHBoxLayout;
    for (QPushButton* b : {T_Insert, T_Edit, T_Save, T_Cancel, T_Del})
        commands->addWidget(b);
    grid->addLayout(commands, 4, 0, 1, 3);

    connect(T_Insert, &QPushButton::clicked, this, &TFrmProg::T_InsertClick);
    connect(T_Edit, &QPushButton::clicked, this, &TFrmProg::T_EditClick);
    connect(T_Save, &QPushButton::clicked, this, &TFrmProg::T_SaveClick);
    connect(T_Cancel, &QPushButton::clicked, this, &TFrmProg::T_CancelClick);
    connect(T_Del, &QPushButton::clicked, this, &TFrmProg::T_DelClick);
    connect(SpeedButton1, &QToolButton::clicked, this, &TFrmProg::SpeedButton1Click);
    connect(DB_Prog->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TFrmProg::DB_ProgChangeNodeEx);
    // Comes last because it switches the buttons and fields and selects a row, so all widgets and
    // connections must exist.
    FormCreate();
}

void TFrmProg::FormCreate() {
    mode_ = 2;
    SetEditing(false);
    Reopen(0, 0);
}

void TFrmProg::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}

// Runs at each show, so rows changed elsewhere since the last one appear. Each text now on a
// widget is handed over as the default for its language entry, such as Label1.Caption in section
// FrmProg.
void TFrmProg::FormShow() {
    ApplyFontSet(this);
    ApplyWindowCaption(this, kSection);
    for (QLabel* l : {Label1, Label2, Label3})
        l->setText(GetLangText(kSection, l->objectName() + QStringLiteral(".Caption"), l->text()));
    // The commands bear the names and texts of the employee window's.
    for (QPushButton* b : {T_Insert, T_Edit, T_Save, T_Cancel, T_Del})
        b->setText(
            GetLangText(QStringLiteral("FrmUser"), b->objectName() + QStringLiteral(".Caption"), b->text()));
    // Both arguments are read from the old rows before Reopen loads the new ones, which keeps the
    // selection on the same program even if its position moved.
    Reopen(CurrentProgid(), CurrentRow());
}

// A progid of 0 means no particular row, and the choice then falls to the fallback position.
void TFrmProg::Reopen(int progid, int fallback) {
    TDataSet& tab = dm_.TabProg;
    QString error;
    if (!tab.open(&error)) platform::ErrorBox(MainSettings.MsgCaption1, error, this);
    const int nameColumn = tab.fieldIndex(QStringLiteral("ProgName"));
    const int pathColumn = tab.fieldIndex(QStringLiteral("ProgPath"));
    tab.setHeaderData(
        nameColumn, Qt::Horizontal,
        GetLangText(kSection, QStringLiteral("DB_ProgColumn1.Caption"), QStringLiteral("名称")));
    tab.setHeaderData(
        pathColumn, Qt::Horizontal,
        GetLangText(kSection, QStringLiteral("DB_ProgColumn2.Caption"), QStringLiteral("可执行程序")));
    // Only name and path are shown. Progid is hidden in the view but stays readable through
    // fieldValue, which CurrentProgid relies on.
    for (int c = 0; c < tab.columnCount(); ++c)
        DB_Prog->setColumnHidden(c, c != nameColumn && c != pathColumn);
    int row = -1;
    for (int r = 0; r < tab.rowCount() && progid > 0; ++r)
        if (tab.fieldValue(r, QStringLiteral("Progid")).toInt() == progid) row = r;
    // The fallback is clamped to the rows there are: after deleting row 4 of five, four remain and
    // qBound(0, 4, 3) gives 3, the new last row. A fallback of -1 gives row 0. In an empty table
    // row stays -1 and nothing is selected.
    if (row < 0 && tab.rowCount() > 0) row = qBound(0, fallback, tab.rowCount() - 1);
    if (row >= 0)
        DB_Prog->selectionModel()->setCurrentIndex(
            tab.index(row, nameColumn), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Called directly as well, since the signal comes only when the current row changes: the same
    // row may hold new texts, and an empty table must clear the fields.
    DB_ProgChangeNodeEx();
}

int TFrmProg::CurrentRow() const {
    const QModelIndex current = DB_Prog->selectionModel()->currentIndex();
    return current.isValid() ? current.row() : -1;
}

// Gives 0 when no row is current, which T_SaveClick takes as a reason to insert and T_DelClick as
// a reason to stop.
int TFrmProg::CurrentProgid() const {
    const int row = CurrentRow();
    return row < 0 ? 0 : dm_.TabProg.fieldValue(row, QStringLiteral("Progid")).toInt();
}

void TFrmProg::DB_ProgChangeNodeEx() {
    // While a new row is typed, a change of the current row must not overwrite the entries.
    if (mode_ == 1) return;
    const int row = CurrentRow();
    W_name->setText(row < 0 ? QString() : dm_.TabProg.fieldValue(row, QStringLiteral("ProgName")).toString());
    W_path->setText(row < 0 ? QString() : dm_.TabProg.fieldValue(row, QStringLiteral("ProgPath")).toString());
}

// The grid is disabled during editing, so the user cannot move to another row and CurrentProgid
// still names the row being changed when T_SaveClick runs.
void TFrmProg::SetEditing(bool editing) {
    W_name->setReadOnly(!editing);
    W_path->setReadOnly(!editing);
    SpeedButton1->setEnabled(editing);
    for (QWidget* w : {static_cast<QWidget*>(T_Insert), static_cast<QWidget*>(T_Del),
                       static_cast<QWidget*>(T_Edit), static_cast<QWidget*>(DB_Prog)})
        w->setEnabled(!editing);
    T_Save->setEnabled(editing);
    T_Cancel->setEnabled(editing);
}

void TFrmProg::T_InsertClick() {
    // The mode is set first, so that from here on the grid's row no longer fills the fields. The
    // row itself stays current, and T_CancelClick shows it again.
    mode_ = 1;
    SetEditing(true);
    W_name->clear();
    W_path->clear();
    W_name->setFocus();
}

void TFrmProg::T_EditClick() {
    mode_ = 2;
    SetEditing(true);
    W_name->setFocus();
}

void TFrmProg::SpeedButton1Click() {
    const QString file = GetOpenFileName(
        this, GetLangText(kRes, QStringLiteral("OpenDialogOutProgFilter"), QStringLiteral("执行程序 (*)|*")),
        nullptr);
    // An empty name means the file dialog was cancelled; the path typed or chosen before is kept.
    if (!file.isEmpty()) W_path->setText(file);
}

void TFrmProg::T_SaveClick() {
    auto warn = [this](const char* key, const char* def) {
        platform::ShowMessage(platform::MsgKind::Warning, MainSettings.MsgCaption1,
                              GetLangText(kRes, QString::fromLatin1(key), QString::fromUtf8(def)), this);
    };
    // Only a fully empty text is refused; a single space passes. The name is checked first, so
    // with both fields empty one warning appears.
    if (W_name->text().isEmpty()) return warn("OutProg1", "请输入外接程序名称！");
    if (W_path->text().isEmpty()) return warn("OutProg2", "请选择可执行程序！");
    // The condition below groups as (mode_ == 1 or Progid == 0), then insert, else update. With
    // program 7 current, mode 1 inserts and mode 2 updates 7; with no current row, mode 2 inserts
    // too.
    TOutProg row{CurrentProgid(), W_name->text(), W_path->text()};
    QSqlDatabase db = dm_.db();
    QString error;
    // Changing with no row to change adds one.
    const bool ok =
        mode_ == 1 || row.Progid == 0 ? InsertOutProg(db, row, &error) : UpdateOutProg(db, row, &error);
    if (!ok) {
        // Mode, buttons and entries are left as they are, so the user can correct them and save
        // again.
        platform::ErrorBox(MainSettings.MsgCaption1, error, this);
        return;
    }
    // Mode 2 must be back before Reopen, or its refill of the fields would be skipped.
    mode_ = 2;
    SetEditing(false);
    Reopen(row.Progid, CurrentRow());
}

void TFrmProg::T_CancelClick() {
    // With the mode back at 2, the refill below replaces the typed texts with those of the current
    // row, or with empty ones if there is none.
    mode_ = 2;
    SetEditing(false);
    DB_ProgChangeNodeEx();
}

void TFrmProg::T_DelClick() {
    const int progid = CurrentProgid();
    if (dm_.TabProg.rowCount() == 0 || progid == 0) return;
    const QString ask =
        GetLangText(kRes, QStringLiteral("OutProg3"), QStringLiteral("确定要删除选择的外接程序吗？"));
    if (!platform::ConfirmBox(MainSettings.MsgCaption2, ask, this)) return;
    QString error;
    if (!DeleteOutProg(dm_.db(), progid, &error)) {
        platform::ErrorBox(MainSettings.MsgCaption1, error, this);
        return;
    }
    // The row is gone from the database but not yet from the loaded table, so CurrentRow still
    // gives its old position. The row that moves up into that place becomes current, or the last
    // one if the end was deleted.
    Reopen(0, CurrentRow());
}

} // namespace rotaworks
