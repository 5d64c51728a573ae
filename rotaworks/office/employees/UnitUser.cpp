// The employee window: employees added, edited, moved, imported, exported and enrolled.
#include "employees/UnitUser.h"

#include "CheckedDate.h"
#include "Clock.h"
#include "TypingLimit.h"
#include "app/LangCaptions.h"
#include "app/OfficeGlobals.h"
#include "database/DataModule.h"
#include "employees/EmployeeMaint.h"
#include "employees/UnitSdept.h"
#include "imports/UnitInUser.h"
#include "input/DeptTree.h"
#include "widgets/DeptWidgets.h"
#include "widgets/Dialogs.h"
#include "widgets/FieldGrid.h"
#include "widgets/FormParts.h"
#include "widgets/GridTools.h"
#include "widgets/OfficeBoxes.h"
#include "widgets/Registry.h"
#include "widgets/RightCheck.h"
#include "widgets/SearchHeader.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace rotaworks {

namespace {

// Serves both as the window's object name and as its section in the language file.
const QString kSection = QStringLiteral("FrmUser");
// First part of the key under which the visibility of a grid column is kept; FormShow() and
// FormClose() must build the same key.
const QString kGrid = QStringLiteral("UserInfo");
// The column menu covers the first ten grid columns. The grid has twelve, so card number and
// mobile have no menu item, though their visibility is stored too.
constexpr int kMenuColumns = 10;

// Splits at any kind of line end and drops empty lines at the end only. "\r\n" stands first in the
// pattern, otherwise one Windows line end would count as two and leave an empty item between.
// "a\r\nb\r\n" gives "a" and "b"; an empty text gives an empty list, which langItems() tests for.
QStringList lines(const QString& text) {
    QStringList out = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    while (!out.isEmpty() && out.last().isEmpty())
        out.removeLast();
    return out;
}

// A list's items from the language file, one a line, after an optional empty item. A file that
// gives none keeps the design's items: an empty user-type list would store a meaningless flag.
void langItems(QComboBox* list, const QString& key, bool emptyFirst) {
    const QStringList items = lines(GetLangText(kSection, key, QString()));
    if (items.isEmpty()) return;
    list->clear();
    if (emptyFirst) list->addItem(QString());
    list->addItems(items);
}

// Only the first ten characters count, so a stored time does no harm: "2024-03-05 00:00:00" gives
// 5 March 2024. A null or unreadable value gives an invalid date, which the caller shows as an
// unticked picker.
QDate storedDate(const QVariant& value) {
    return QDate::fromString(value.toString().left(10), QStringLiteral("yyyy-MM-dd"));
}

} // namespace

// Builds the widgets with their built-in captions and connects them, but reads no data. The window
// is made once and opened many times, so everything that can change between openings belongs in
// FormShow().
TFrmUser::TFrmUser(TDM& dm, QWidget* parent) : QDialog(parent), dm_(dm) {
    setObjectName(kSection);
    setWindowTitle(QStringLiteral("员工维护"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);

    ToolBar1 = TextToolBar(this);
    AddEditActions(ToolBar1, T_Insert, T_Del, T_Edit, T_Save, T_Cancel);
    ToolBar1->addSeparator();
    T_move = ToolAction(ToolBar1, "T_move", QStringLiteral("调动(&T)"));
    T_In = ToolAction(ToolBar1, "T_In", QStringLiteral("导入(&I)"));

    DeptList = NewDeptList(this);

    BuildEmployeeSearchRow(this, "L_Search", L_Search, U_Sel, T_Sel);

    DB_User = new TFieldGrid(this);
    DB_User->setObjectName(QStringLiteral("DB_User"));
    // Several rows can be selected for deleting and moving, while the form below shows just the
    // current row.
    DB_User->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The position of a column is its identity elsewhere: index i goes with the stored key
    // "DB_UserColumn" plus i + 1, with widths[i] and, for the first ten, with menu item i.
    // Inserting or reordering a column means changing all of these. The first column shows
    // Userid_int, but the window's own lookups read the field Userid.
    DB_User->setDataSet(
        &dm_.QryUser,
        {{QStringLiteral("DB_UserColumn1"), QStringLiteral("编号"), QStringLiteral("Userid_int")},
         {QStringLiteral("DB_UserColumn2"), QStringLiteral("姓名"), QStringLiteral("Name")},
         {QStringLiteral("DB_UserColumn3"), QStringLiteral("部门"), QStringLiteral("DeptName")},
         {QStringLiteral("DB_UserColumn4"), QStringLiteral("职务"), QStringLiteral("Duty")},
         {QStringLiteral("DB_UserColumn5"), QStringLiteral("聘用日期"), QStringLiteral("EmployDate")},
         {QStringLiteral("DB_UserColumn6"), QStringLiteral("联系电话"), QStringLiteral("Telephone")},
         {QStringLiteral("DB_UserColumn7"), QStringLiteral("联系地址"), QStringLiteral("Address")},
         {QStringLiteral("DB_UserColumn8"), QStringLiteral("性别"), QStringLiteral("Sex")},
         {QStringLiteral("DB_UserColumn9"), QStringLiteral("民族"), QStringLiteral("Nation")},
         {QStringLiteral("DB_UserColumn10"), QStringLiteral("籍贯"), QStringLiteral("NativePlace")},
         {QStringLiteral("DB_UserColumn11"), QStringLiteral("卡号"), QStringLiteral("Cardnum")},
         {QStringLiteral("DB_UserColumn12"), QStringLiteral("手机"), QStringLiteral("Mobile")}});
    const int widths[] = {70, 80, 100, 80, 90, 100, 160, 50, 60, 80, 90, 100};
    for (int i = 0; i < 12; ++i)
        DB_User->setColumnWidth(i, widths[i]);
    // With sorting on, a row on screen need not be the same row of QryUser. The rest of the class
    // therefore uses the grid's source rows when it reads fields.
    DB_User->sortByColumn(0, Qt::AscendingOrder);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    TabSheet1 = new QWidget(PageControl1);
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    TabSheet2 = new QWidget(PageControl1);
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    PageControl1->addTab(TabSheet1, QStringLiteral(" 员工资料 "));
    PageControl1->addTab(TabSheet2, QStringLiteral(" 指纹登记 "));
    buildPersonnelPage();
    buildFingerPage();

    SB_ = new QStatusBar(this);
    SB_->setObjectName(QStringLiteral("SB_"));
    SB_->setSizeGripEnabled(false);
    SB_Panel0 = NamedLabel("SB_Panel0", QStringLiteral("  查询员工数："), SB_);
    SB_Panel1 = NamedLabel("SB_Panel1", QString(), SB_);
    SB_->addWidget(SB_Panel0);
    SB_->addWidget(SB_Panel1, 1);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // Setting the interval does not start the timer.
    Timer1->setInterval(200);
    buildMenu();

    auto* search = new QHBoxLayout;
    search->addWidget(L_Search);
    search->addWidget(U_Sel, 1);
    search->addWidget(T_Sel);
    auto* right = new QWidget(this);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addLayout(search);
    rightLayout->addWidget(DB_User, 1);
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(DeptList);
    split->addWidget(right);
    // Extra width goes to the employee list; the department tree keeps its own.
    split->setStretchFactor(1, 1);
    split->setSizes({180, 700});
    auto* top = new QVBoxLayout(this);
    top->setMenuBar(ToolBar1);
    top->addWidget(split, 1);
    top->addWidget(PageControl1);
    top->addWidget(SB_);
    resize(960, 700);

    // DeptListClick() reads the current item, so the pressed node is made current before the click
    // arrives.
    connect(DeptList, &QTreeWidget::itemPressed, this,
            [this](QTreeWidgetItem* node) { DeptList->setCurrentItem(node); });
    connect(DeptList, &QTreeWidget::itemClicked, this, &TFrmUser::DeptListClick);
    connect(T_Sel, &QPushButton::clicked, this, &TFrmUser::T_SelClick);
    connect(U_Sel, &QLineEdit::returnPressed, T_Sel, &QPushButton::click);
    // Qt gives a view a new selection model whenever a model is set on it, so this connection has
    // to come after setDataSet().
    connect(DB_User->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TFrmUser::DB_UserChangeNodeEx);
    connect(T_Insert, &QAction::triggered, this, &TFrmUser::T_InsertClick);
    connect(T_Edit, &QAction::triggered, this, &TFrmUser::T_EditClick);
    connect(T_Save, &QAction::triggered, this, &TFrmUser::T_SaveClick);
    connect(T_Cancel, &QAction::triggered, this, &TFrmUser::T_CancelClick);
    connect(T_Del, &QAction::triggered, this, &TFrmUser::T_DelClick);
    connect(T_move, &QAction::triggered, this, &TFrmUser::T_moveClick);
    connect(T_In, &QAction::triggered, this, &TFrmUser::T_InClick);
    connect(Timer1, &QTimer::timeout, this, &TFrmUser::Timer1Timer);
}

// CloseScanner() also runs in FormClose(), so it can be called twice in a row and has to bear
// that. This call covers a window destroyed without having gone through done().
TFrmUser::~TFrmUser() {
    CloseScanner();
}

// Creates the fields of the first page through three small factories, then places them in a grid
// of eight columns, labels in the even ones and fields in the odd ones.
void TFrmUser::buildPersonnelPage() {
    auto* grid = new QGridLayout(TabSheet1);
    // The length limits typing only. SaveEmployee() still checks every text against its column,
    // which matters for the editable lists below, as they get no limit here.
    const auto edit = [this](const char* name, int length) {
        auto* e = new QLineEdit(TabSheet1);
        e->setObjectName(QString::fromLatin1(name));
        platform::LimitTyping(e, length);
        return e;
    };
    const auto list = [this](const char* name, bool editable, const QStringList& items) {
        auto* c = new QComboBox(TabSheet1);
        c->setObjectName(QString::fromLatin1(name));
        c->setEditable(editable);
        c->addItems(items);
        return c;
    };
    const auto date = [this](const char* name) {
        auto* d = new platform::TCheckedDate(TabSheet1);
        d->setObjectName(QString::fromLatin1(name));
        return d;
    };
    L_bh = edit("L_bh", 20);
    L_xm = edit("L_xm", 30);
    // The empty first item lets the value be left blank.
    L_xb = list("L_xb", true, {QString(), QStringLiteral("男"), QStringLiteral("女")});
    L_mz = list("L_mz", true, {});
    L_csrq = date("L_csrq");
    L_xl = list("L_xl", true, {});
    L_zy = list("L_zy", true, {});
    L_gzzw = list("L_gzzw", true, {});
    L_lxdh = edit("L_lxdh", 50);
    L_sj = edit("L_sj", 50);
    L_pyrq = date("L_pyrq");
    L_sfzh = edit("L_sfzh", 50);
    L_jg = edit("L_jg", 50);
    L_zzmm = list("L_zzmm", true, {QString(), QStringLiteral("团员"), QStringLiteral("党员")});
    L_lxdz = edit("L_lxdz", 150);
    L_kh = edit("L_kh", 20);
    // Group numbers 0 to 16 are added in order, so an item's index is the group number itself.
    // T_SaveClick() and DB_UserChangeNodeEx() rely on that and never parse the text.
    QStringList groups;
    for (int g = 0; g <= 16; ++g)
        groups << QString::number(g);
    // Not editable, because the index and not the text is stored: 0 must stay the ordinary user
    // and 1 the administrator, whatever language the items are in.
    L_yhlx = list("L_yhlx", false, {QStringLiteral("普通用户"), QStringLiteral("管理员")});
    L_zh = list("L_zh", false, groups);
    L_zh->setMaxVisibleItems(17);

    // Paired by position with the fields array below; both must keep the same order.
    // fieldCaption() also looks these labels up by their object names.
    const std::pair<const char*, const char*> labels[] = {
        {"Label1", "编号:"},     {"Label2", "姓名:"},      {"Label3", "性别:"},      {"Label4", "民族:"},
        {"Label5", "出生日期:"}, {"Label6", "学历:"},      {"Label7", "专业:"},      {"Label8", "工作职务:"},
        {"Label9", "联系电话:"}, {"Label10", "手机:"},     {"Label11", "聘用日期:"}, {"Label12", "身份证号:"},
        {"Label13", "籍贯:"},    {"Label14", "政治面貌:"}, {"Label15", "联系地址:"},
    };
    QWidget* const fields[] = {L_bh,   L_xm, L_xb,   L_mz,   L_csrq, L_xl,   L_zy,  L_gzzw,
                               L_lxdh, L_sj, L_pyrq, L_sfzh, L_jg,   L_zzmm, L_lxdz};
    // Four label-and-field pairs a row; the address takes a row of its own.
    for (int i = 0; i < 14; ++i) {
        QLabel* label = NamedLabel(labels[i].first, QString::fromUtf8(labels[i].second), TabSheet1);
        label->setBuddy(fields[i]);
        // The pair number gives the cell: for i = 6 the row is 6 / 4 = 1 and the label column is
        // (6 % 4) * 2 = 4, with the field beside it in column 5.
        grid->addWidget(label, i / 4, (i % 4) * 2);
        grid->addWidget(fields[i], i / 4, (i % 4) * 2 + 1);
    }
    QLabel* address = NamedLabel(labels[14].first, QString::fromUtf8(labels[14].second), TabSheet1);
    address->setBuddy(L_lxdz);
    // Pairs 12 and 13 fill columns 0 to 3 of row 3, so the address label stands in column 4 and
    // its field spans columns 5 to 7.
    grid->addWidget(address, 3, 4);
    grid->addWidget(L_lxdz, 3, 5, 1, 3);
    lbl_kh = NamedLabel("lbl_kh", QStringLiteral("卡号:"), TabSheet1);
    lbl_kh->setBuddy(L_kh);
    lbl_yhlx = NamedLabel("lbl_yhlx", QStringLiteral("用户类型:"), TabSheet1);
    lbl_yhlx->setBuddy(L_yhlx);
    lbl_zh = NamedLabel("lbl_zh", QStringLiteral("组号:"), TabSheet1);
    lbl_zh->setBuddy(L_zh);
    grid->addWidget(lbl_kh, 4, 0);
    grid->addWidget(L_kh, 4, 1);
    grid->addWidget(lbl_yhlx, 4, 2);
    grid->addWidget(L_yhlx, 4, 3);
    grid->addWidget(lbl_zh, 4, 4);
    grid->addWidget(L_zh, 4, 5);

    G_Attset = new QGroupBox(QStringLiteral("考勤设置"), TabSheet1);
    G_Attset->setObjectName(QStringLiteral("G_Attset"));
    const auto check = [this](const char* name, const QString& caption) {
        auto* c = new QCheckBox(caption, G_Attset);
        c->setObjectName(QString::fromLatin1(name));
        c->setChecked(true);
        return c;
    };
    L_kq = check("L_kq", QStringLiteral("计算考勤"));
    L_jb = check("L_jb", QStringLiteral("计算加班"));
    L_jjr = check("L_jjr", QStringLiteral("节假日休息"));
    auto* att = new QHBoxLayout(G_Attset);
    att->addWidget(L_kq);
    att->addWidget(L_jb);
    att->addWidget(L_jjr);
    grid->addWidget(G_Attset, 4, 6, 1, 2);
    // The odd columns hold the fields and share the spare width; the label columns stay as narrow
    // as their texts.
    for (int c = 1; c < 8; c += 2)
        grid->setColumnStretch(c, 1);
}

// Builds the grid's context menu: selection, export and a submenu of checkable items, one for each
// of the first ten columns.
void TFrmUser::buildMenu() {
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    const auto item = [](QMenu* menu, const char* name, const QString& caption) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    N14 = item(PopupMenu1, "N14", QStringLiteral("选择全部"));
    N14->setShortcut(QKeySequence(QStringLiteral("Ctrl+A")));
    N15 = item(PopupMenu1, "N15", QStringLiteral("取消选择"));
    N15->setShortcut(QKeySequence(QStringLiteral("Ctrl+Z")));
    // The two shortcuts belong to the grid and work only while it has the focus. With a
    // window-wide context they would take Ctrl+A and Ctrl+Z away from the text fields, where they
    // select all and undo.
    for (QAction* a : {N14, N15}) {
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        DB_User->addAction(a);
    }
    PopupMenu1->addSeparator()->setObjectName(QStringLiteral("N16"));
    N1 = item(PopupMenu1, "N1", QStringLiteral("导出数据"));
    N3 = PopupMenu1->addMenu(QStringLiteral("数据列"));
    N3->setObjectName(QStringLiteral("N3"));
    N3->menuAction()->setObjectName(QStringLiteral("N3"));
    // In the order of the grid columns, since item i shows or hides column i.
    const char* const captions[kMenuColumns] = {"编号",     "姓名",     "部门名称", "职务", "聘用日期",
                                                "联系电话", "联系地址", "性别",     "民族", "籍贯"};
    for (int i = 0; i < kMenuColumns; ++i) {
        // The names run from N4 (i = 0) to N13 (i = 9) and so stay clear of N14 and N15 above. The
        // temporary byte array lives until the call ends, by which time item() has made its own
        // string of it.
        QAction* a =
            item(N3, QStringLiteral("N%1").arg(i + 4).toLatin1().constData(), QString::fromUtf8(captions[i]));
        a->setCheckable(true);
        a->setChecked(true);
        // The item's own toggle flips the mark; ToggleColumn flips it once more, so undo Qt's flip.
        connect(a, &QAction::triggered, this, [this, a, i] {
            // setChecked() does not emit triggered, so this handler does not call itself.
            a->setChecked(!a->isChecked());
            ToggleColumn(a, DB_User, i);
        });
        ColumnItems << a;
    }
    N2 = item(PopupMenu1, "N2", QStringLiteral("显示全部数据列"));
    DB_User->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area reports the position in the coordinates of its viewport, so it is mapped from
    // there and not from the grid.
    connect(DB_User, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(DB_User->viewport()->mapToGlobal(at)); });
    connect(N14, &QAction::triggered, this, &TFrmUser::N14Click);
    connect(N15, &QAction::triggered, this, &TFrmUser::N15Click);
    connect(N1, &QAction::triggered, this, &TFrmUser::N1Click);
    connect(N2, &QAction::triggered, this, &TFrmUser::N2Click);
}

// Loads everything before the base class handles the event, at each opening of the reused window.
void TFrmUser::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}

// accept() and reject() both end here, and with them Escape and the close button, so the column
// settings are stored and the query closed whichever way the window is left.
void TFrmUser::done(int result) {
    FormClose();
    QDialog::done(result);
}

// Brings the reused window back to a fresh state. The operator's departments and the queries come
// first, as the listing depends on them; captions, columns and lists follow, and the employees are
// read once more at the end.
void TFrmUser::FormShow() {
    // Must precede DeptListClick() below, because a root node lists the employees of CZY.DeptIds.
    if (MainSettings.LoginType == QLatin1String("1")) CZY.DeptIds = DeptPowerToIdList(CZY.Deptpower);
    QString error;
    if (!dm_.ResetDeptUserQueries(&error)) DatabaseErrorBox(error, this);
    OpenScanner();
    QSqlDatabase db = dm_.db();
    const bool filled = FillDeptTree(db, DeptList);
    HideDeptChecks(DeptList);
    if (!filled)
        WarningBox(ResText(QStringLiteral("ErrorDeptlist"),
                           QStringLiteral("读取部门列表错误，请重新进行部门管理！")),
                   this);
    DeptListClick();

    ApplyFontSet(this);
    ApplyWindowCaption(this, kSection);
    // The present text is passed as the fallback, so a key that the language file lacks leaves the
    // caption as it is.
    L_Search->setText(GetLangText(kSection, QStringLiteral("L_Search.Caption"), L_Search->text()));
    U_Sel->setToolTip(GetLangText(kSection, QStringLiteral("U_sel.Hint"), U_Sel->toolTip()));
    T_Sel->setToolTip(GetLangText(kSection, QStringLiteral("T_sel.Hint"), T_Sel->toolTip()));
    langItems(L_xb, QStringLiteral("L_xb.Items.Text"), true);
    // No empty item here: it would shift the administrator from index 1 to 2, and
    // MgFlagFromIndex() would then store 2 instead of 3.
    langItems(L_yhlx, QStringLiteral("L_yhlx.Items.Text"), false);
    ApplyActionCaptions(ToolBar1->actions(), kSection);
    ApplyControlCaptions(this, kSection);
    PageControl1->setTabText(
        0, GetLangText(kSection, QStringLiteral("Tabsheet1.Caption"), PageControl1->tabText(0)));
    PageControl1->setTabText(
        1, GetLangText(kSection, QStringLiteral("Tabsheet2.Caption"), PageControl1->tabText(1)));
    SB_Panel0->setText(GetLangText(kSection, QStringLiteral("Sb_.Panels[0].Text"), SB_Panel0->text()));
    DB_User->applyCaptions(kSection);
    ApplyActionCaptions(PopupMenu1->actions() + N3->actions(), kSection);

    // The mark of each menu item and the hidden state of its column are set from the same stored
    // value, so they agree before the user first toggles one.
    for (int i = 0; i < kMenuColumns; ++i)
        ColumnItems[i]->setChecked(
            IsColumnVisible(ColumnKey(kGrid, QStringLiteral("DB_UserColumn%1").arg(i + 1))));
    for (int i = 0; i < 12; ++i)
        DB_User->setColumnHidden(
            i, !IsColumnVisible(ColumnKey(kGrid, QStringLiteral("DB_UserColumn%1").arg(i + 1))));

    // Cleared at each opening, otherwise the user-defined values added below would pile up. This
    // also drops the built-in items of L_zzmm, whose values come from Field5 from here on.
    for (QComboBox* list : {L_gzzw, L_mz, L_xl, L_zy, L_zzmm}) {
        list->clear();
        list->addItem(QString());
    }
    Info->setText(GetLangText(kSection, QStringLiteral("Info2.Caption"), QStringLiteral("指纹仪未连接！")));
    // Must be set before openList(): if the window was closed in the middle of an insert, the
    // value is still 1 and DB_UserChangeNodeEx() would refuse to fill the form.
    SaveMode = 2;
    SetEditMode(3);
    // Replaces the number that DeptListClick() took above. Until a department is clicked, a new
    // employee joins department 1.
    CurDeptid = 1;
    const QDate today = platform::now().date();
    L_csrq->setDate(today);
    L_pyrq->setDate(today);
    const std::pair<const char*, QComboBox*> defined[] = {
        {"Field1", L_gzzw}, {"Field2", L_xl}, {"Field3", L_zy}, {"Field4", L_mz}, {"Field5", L_zzmm}};
    for (const auto& [field, list] : defined)
        list->addItems(DefineFieldItems(db, QString::fromLatin1(field)));
    // Read again here because clearing the lists also emptied their edit fields, and the dates
    // were set to today; the selected employee's values have to go in after that.
    openList();
    // The fingerprint page shows when the setting is "1", which is also the fallback when it is
    // absent.
    PageControl1->setTabVisible(1,
                                GetLangText(QStringLiteral("System"), QStringLiteral("VisibleFingerPrinter"),
                                            QStringLiteral("1")) == QLatin1String("1"));
    // Hiding changes only what is seen: the two lists are still filled from the row and their
    // indexes still go into the form on saving.
    const bool terminalFields = MainSettings.UserMachine != 0;
    for (QWidget* w : std::initializer_list<QWidget*>{lbl_yhlx, L_yhlx, lbl_zh, L_zh})
        w->setVisible(terminalFields);
}

// Stores the visibility of all twelve columns, the two without a menu item included, for
// FormShow() to read at the next opening.
void TFrmUser::FormClose() {
    // Lives to the end of the function, so the twelve writes below fall within it.
    const RegistryBatch batch;
    for (int i = 0; i < 12; ++i)
        SetColumnVisible(ColumnKey(kGrid, QStringLiteral("DB_UserColumn%1").arg(i + 1)),
                         !DB_User->isColumnHidden(i));
    dm_.QryUser.close();
    CloseScanner();
}

// Runs the statement last set on QryUser, shows the count and selects the employee numbered
// `select`. Without a number, or when the list does not hold it, source row 0 is selected. A
// failed read is reported and the rest still runs with the rows there are.
void TFrmUser::openList(const QString& select) {
    QString error;
    dm_.QryUser.close();
    if (!dm_.QryUser.open(&error)) DatabaseErrorBox(error, this);
    SB_Panel1->setText(QString::number(dm_.QryUser.rowCount()));
    int row = 0;
    for (int r = 0; !select.isEmpty() && r < dm_.QryUser.rowCount(); ++r)
        if (dm_.QryUser.fieldValue(r, QStringLiteral("Userid")).toString() == select) row = r;
    // An empty list has no row that could become current, so the form is emptied by a direct call;
    // otherwise it would go on showing the previous employee.
    if (dm_.QryUser.rowCount() > 0)
        DB_User->selectSourceRow(row);
    else
        DB_UserChangeNodeEx();
}

// Lists the employees of the clicked node and remembers its department as the one that newly
// inserted employees will join.
void TFrmUser::DeptListClick() {
    const QTreeWidgetItem* node = DeptList->currentItem();
    if (!node) return;
    CurDeptid = NodeDeptid(node);
    EmployeeQuery query;
    // A root node stands for the operator's whole scope, and only here are employees without a
    // department asked for.
    if (!node->parent()) {
        query = DeptEmployeesQuery(CZY.DeptIds, true);
    } else {
        // Starts with the node's own number, so that its own employees are listed along with those
        // of its descendants.
        ChildDeptIds = QString::number(NodeDeptid(node));
        GetChildDeptIds(node);
        query = DeptEmployeesQuery(ChildDeptIds);
    }
    dm_.QryUser.setStatement(query.sql);
    for (const auto& [name, value] : query.params)
        dm_.QryUser.setParam(name, value);
    openList();
}

// Searches the operator's whole scope, not just the selected department. CurDeptid is left alone,
// so an insert after a search still goes to the department clicked last.
void TFrmUser::T_SelClick() {
    const EmployeeQuery query = SearchEmployeesQuery(CZY.DeptIds, U_Sel->text());
    dm_.QryUser.setStatement(query.sql);
    for (const auto& [name, value] : query.params)
        dm_.QryUser.setParam(name, value);
    openList();
}

// Copies the current row into the form. Without a current row each value is an empty variant, so
// texts become empty, dates and check boxes unticked, and both index lists go to 0.
void TFrmUser::DB_UserChangeNodeEx() {
    // During an insert the form holds what the user is typing, and a change of row must not
    // overwrite it.
    if (SaveMode == 1) return;
    const int row = DB_User->currentSourceRow();
    const auto value = [this, row](const char* field) {
        return row < 0 ? QVariant() : dm_.QryUser.fieldValue(row, QString::fromLatin1(field));
    };
    const auto text = [&value](const char* field) { return value(field).toString(); };
    L_kh->setText(text("Cardnum"));
    L_bh->setText(text("Userid"));
    L_xm->setText(text("Name"));
    L_sfzh->setText(text("IDCard"));
    L_xb->setCurrentText(text("Sex"));
    L_mz->setCurrentText(text("Nation"));
    for (const auto& [picker, field] : {std::pair{L_csrq, "Brithday"}, std::pair{L_pyrq, "EmployDate"}}) {
        const QDate d = storedDate(value(field));
        // An invalid date only unticks the picker; setDate() is skipped, as there is no date to
        // give it.
        picker->setChecked(d.isValid());
        if (d.isValid()) picker->setDate(d);
    }
    L_xl->setCurrentText(text("Educated"));
    L_zy->setCurrentText(text("Specialty"));
    L_gzzw->setCurrentText(text("Duty"));
    L_lxdh->setText(text("Telephone"));
    L_sj->setText(text("Mobile"));
    L_jg->setText(text("NativePlace"));
    L_zzmm->setCurrentText(text("Polity"));
    L_lxdz->setText(text("Address"));
    L_kq->setChecked(value("IsAtt").toInt() != 0);
    L_jb->setChecked(value("Isovertime").toInt() != 0);
    L_jjr->setChecked(value("Isrest").toInt() != 0);
    // A stored 3 selects the administrator; any other value, null included, the ordinary user.
    L_yhlx->setCurrentIndex(IndexFromMgFlag(value("MgFlag")));
    bool ok = false;
    const int group = value("Groupid").toInt(&ok);
    // toInt() clears ok for a null or non-numeric value. That and a number outside 0 to 16 select
    // group 0 instead of leaving the list without a choice.
    L_zh->setCurrentIndex(ok && group >= 0 && group < L_zh->count() ? group : 0);
    ShowFingerState();
}

// Switches the window between inserting (1), editing (2) and browsing (3). Browsing enables
// insert, delete, edit and the grid; the other two states enable only save and cancel. Callers set
// SaveMode themselves, as this method does not touch it.
void TFrmUser::SetEditMode(int state) {
    const bool editing = state != 3;
    for (QLineEdit* e : {L_kh, L_xm, L_sfzh, L_lxdh, L_sj, L_jg, L_lxdz})
        e->setReadOnly(!editing);
    // The number can be typed only for a new employee: an edit uses it to find the row to rewrite.
    L_bh->setReadOnly(state != 1);
    // Only an insert starts from blank fields; an edit keeps the values loaded from the row. The
    // defaults are no birth date, today as the employment date, all three attendance boxes ticked,
    // ordinary user and group 0.
    if (state == 1) {
        for (QLineEdit* e : {L_kh, L_bh, L_xm, L_sfzh, L_lxdh, L_sj, L_jg, L_lxdz})
            e->clear();
        for (QComboBox* list : {L_xb, L_mz, L_xl, L_zy, L_gzzw, L_zzmm})
            list->setCurrentText(QString());
        L_csrq->setChecked(false);
        L_pyrq->setDate(platform::now().date());
        for (QCheckBox* box : {L_kq, L_jb, L_jjr})
            box->setChecked(true);
        L_yhlx->setCurrentIndex(0);
        L_zh->setCurrentIndex(0);
    }
    T_Insert->setEnabled(!editing);
    T_Del->setEnabled(!editing);
    T_Edit->setEnabled(!editing);
    T_Save->setEnabled(editing);
    T_Cancel->setEnabled(editing);
    // Keeps the user from moving to another row while one is being edited.
    DB_User->setEnabled(!editing);
}

// SaveMode becomes 1 first, so that no row change can refill the form once it is cleared. The
// first page is brought forward because the fields are on it.
void TFrmUser::T_InsertClick() {
    PageControl1->setCurrentIndex(0);
    SaveMode = 1;
    SetEditMode(1);
    L_bh->setFocus();
}

void TFrmUser::T_EditClick() {
    // Nothing to edit in an empty list.
    if (DB_User->currentSourceRow() < 0) return;
    SaveMode = 2;
    SetEditMode(2);
    L_xm->setFocus();
}

// Collects the form as typed and leaves trimming and checking to SaveEmployee(). Only a saved
// result goes back to browsing; every other one returns with the fields and the mode untouched, so
// the user can correct the entry and save again.
void TFrmUser::T_SaveClick() {
    EmployeeForm form;
    form.Userid = L_bh->text();
    form.Cardnum = L_kh->text();
    form.Name = L_xm->text();
    form.IDCard = L_sfzh->text();
    form.Sex = L_xb->currentText();
    form.Nation = L_mz->currentText();
    form.Brithday = L_csrq->text();
    form.Educated = L_xl->currentText();
    form.Specialty = L_zy->currentText();
    form.Duty = L_gzzw->currentText();
    form.Telephone = L_lxdh->text();
    form.Mobile = L_sj->text();
    form.EmployDate = L_pyrq->text();
    form.NativePlace = L_jg->text();
    form.Address = L_lxdz->text();
    form.Polity = L_zzmm->currentText();
    form.IsAtt = L_kq->isChecked();
    form.Isovertime = L_jb->isChecked();
    form.Isrest = L_jjr->isChecked();
    form.UserTypeIndex = L_yhlx->currentIndex();
    form.GroupIndex = L_zh->currentIndex();
    QSqlDatabase db = dm_.db();
    QString error;
    TooLongField tooLong;
    // The member SaveMode and the enum share a name. In front of "::" C++ looks only for types and
    // namespaces, so the comparison reads the member and the two values come from the enum.
    // CurDeptid counts only for an insert.
    const SaveResult r = SaveEmployee(db, SaveMode == 1 ? SaveMode::Insert : SaveMode::Edit, CurDeptid, form,
                                      &error, &tooLong);
    switch (r) {
    case SaveResult::Saved:
        SetEditMode(3);
        // Has to come before openList(), since after an insert the form would otherwise not follow
        // the selected row.
        SaveMode = 2;
        // The number is stored trimmed, and openList() compares exactly: typed as " 12 ", the
        // employee is found only as "12".
        openList(form.Userid.trimmed());
        return;
    case SaveResult::EmptyNumber:
        L_bh->setFocus();
        return;
    case SaveResult::LeadingZero:
        WarningBox(
            GetLangText(kSection, QStringLiteral("InsertError1"), QStringLiteral("首位工号不能为零开头！")),
            this);
        return;
    case SaveResult::CardTaken:
        WarningBox(GetLangText(kSection, QStringLiteral("InsertError2"), QStringLiteral("卡号不能重复！")),
                   this);
        return;
    case SaveResult::Duplicate:
        WarningBox(FillText(GetLangText(kSection, QStringLiteral("InsertError3"),
                                        QStringLiteral("输入的人员编号 %s 已经存在，请重新输入！")),
                            {form.Userid.trimmed()}),
                   this);
        L_bh->setFocus();
        return;
    case SaveResult::TooLong:
        // The caption fills %s and the column's width %d, in that order.
        WarningBox(FillText(GetLangText(kSection, QStringLiteral("InsertError4"),
                                        QStringLiteral("%s 最多只能输入 %d 个字符！")),
                            {fieldCaption(tooLong.column), QString::number(tooLong.width)}),
                   this);
        return;
    case SaveResult::NotFound:
        // Another operator deleted the employee meanwhile: the changes were not stored, and the form
        // keeps them in its edit state.
        DatabaseErrorBox(QStringLiteral("找不到要修改的记录，它可能已被其他用户删除。"), this);
        return;
    case SaveResult::DbError:
        DatabaseErrorBox(error, this);
        return;
    }
}

// Gives the label the user sees for a column, in the current language, so that a message can name
// the field. A column without a label comes back under its own name.
QString TFrmUser::fieldCaption(const QString& column) const {
    const std::pair<const char*, const QLabel*> labels[] = {
        {"Userid", findChild<QLabel*>(QStringLiteral("Label1"))},
        {"Name", findChild<QLabel*>(QStringLiteral("Label2"))},
        {"Sex", findChild<QLabel*>(QStringLiteral("Label3"))},
        {"Nation", findChild<QLabel*>(QStringLiteral("Label4"))},
        {"Educated", findChild<QLabel*>(QStringLiteral("Label6"))},
        {"Specialty", findChild<QLabel*>(QStringLiteral("Label7"))},
        {"Duty", findChild<QLabel*>(QStringLiteral("Label8"))},
        {"Telephone", findChild<QLabel*>(QStringLiteral("Label9"))},
        {"Mobile", findChild<QLabel*>(QStringLiteral("Label10"))},
        {"IDCard", findChild<QLabel*>(QStringLiteral("Label12"))},
        {"NativePlace", findChild<QLabel*>(QStringLiteral("Label13"))},
        {"Polity", findChild<QLabel*>(QStringLiteral("Label14"))},
        {"Address", findChild<QLabel*>(QStringLiteral("Label15"))},
        {"Cardnum", lbl_kh}};
    for (const auto& [name, label] : labels)
        if (column == QLatin1String(name) && label) {
            QString caption = label->text();
            // Removes the colon in its ASCII and full-width forms, as translations may use either:
            // "姓名:" becomes "姓名".
            while (caption.endsWith(QLatin1Char(':')) || caption.endsWith(QChar(0xFF1A)))
                caption.chop(1);
            return caption;
        }
    return column;
}

void TFrmUser::T_CancelClick() {
    SetEditMode(3);
    // Must come before the call below, which returns at once while SaveMode is 1 and would leave
    // the form blank after a cancelled insert.
    SaveMode = 2;
    DB_UserChangeNodeEx();
}

// Reads the numbers by source row, as the sorted grid may show the rows in another order than
// QryUser holds them.
QStringList TFrmUser::selectedUserids() const {
    QStringList ids;
    for (const int row : DB_User->selectedSourceRows())
        ids << dm_.QryUser.fieldValue(row, QStringLiteral("Userid")).toString();
    return ids;
}

// Asks first and reads the selection afterwards; with no row selected nothing is deleted. The list
// is read again even after a failure, so it shows what the database holds.
void TFrmUser::T_DelClick() {
    if (dm_.QryUser.rowCount() == 0) return;
    if (!ConfirmText(ResText(QStringLiteral("DeleteUser"), QStringLiteral("确定要删除选中的员工吗？")), this))
        return;
    const QStringList ids = selectedUserids();
    if (ids.isEmpty()) return;
    QString error;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QSqlDatabase db = dm_.db();
    const bool ok = DeleteEmployees(
        db, ids, ResText(QStringLiteral("WriteOPLog6"), QStringLiteral("进行员工维护，删除员工")), &error);
    // Override cursors stack, so each set needs one restore. It comes before the error box, which
    // would otherwise open under the wait cursor.
    QApplication::restoreOverrideCursor();
    if (!ok) DatabaseErrorBox(error, this);
    openList();
}

// Only hands over the selected numbers; the dialog itself updates the departments, in one
// transaction, when its OK button is clicked.
void TFrmUser::T_moveClick() {
    // The list is not read again: moved employees stay listed until the next listing.
    TFrmSdept form(dm_, selectedUserids(), this);
    RunModal(form);
}

// Afterwards the number still standing in the form is passed to openList(), so the employee shown
// before the import stays selected if the list still holds it.
void TFrmUser::T_InClick() {
    // The import of the data menu, with the right that governs it there.
    if (!MayUse(13, this)) return;
    TFrmInUser form(dm_, this);
    RunModal(form);
    // The list and its count show the imported employees.
    openList(L_bh->text());
}

void TFrmUser::N14Click() {
    DB_User->selectAll();
}

// Clears only the selection. The current row stays, so the form goes on showing its employee.
void TFrmUser::N15Click() {
    DB_User->clearSelection();
}

void TFrmUser::N1Click() {
    ExportGrid(DB_User, this);
}

// Shows the ten columns that have a menu item; the last two keep their state. The marks are set
// directly, which does not emit triggered, so ToggleColumn() does not run and hide the columns
// again. FormClose() stores the result.
void TFrmUser::N2Click() {
    for (int i = 0; i < kMenuColumns; ++i) {
        DB_User->setColumnHidden(i, false);
        ColumnItems[i]->setChecked(true);
    }
}

} // namespace rotaworks
