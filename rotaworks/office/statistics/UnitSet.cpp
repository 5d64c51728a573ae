// The system parameters window: calculation parameters, statistic rules, leave classes.
#include "statistics/UnitSet.h"

#include "TypingLimit.h"
#include "app/LangCaptions.h"
#include "app/OfficeGlobals.h"
#include "app/OfficeLang.h"
#include "app/OpLog.h"
#include "database/DataModule.h"
#include "statistics/SysParams.h"
#include "widgets/FormParts.h"
#include "widgets/OfficeBoxes.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace rotaworks {

namespace {

// Builds a four-page settings dialog and moves values between its widgets, the shared BasePar and
// Rule, and the database. The constructor creates the pages and fills the basic one; the first
// show event then puts in the language texts, shows rule 0 and writes the log entry. Pages store
// at different moments: leave classes and field values as soon as their buttons are pressed, a
// rule when another item is chosen or OK is pressed, the basic parameters on OK. Cancelling the
// dialog therefore does not take back what the first two or an earlier rule change stored.
// currentItem_ ties the rule widgets to an entry of Rule, and leaveState_ tells an insert from
// browsing or editing.
const QString kSection = QStringLiteral("FrmSet");
// The custom fields of Z_type's items, in order; a fifth item the language file adds is Field5.
constexpr int kFieldCount = 5;

// Hands back the pointer it was given with its concrete type, so a widget can be created, named
// and assigned to its member in one expression.
template <class W> W* named(const char* name, W* w) {
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// The range has to be set before the value: a new QSpinBox runs from 0 to 99 and setValue clamps,
// so a start value of 480 would end up as 99 if it came first.
QSpinBox* spin(const char* name, int min, int max, int step, int value, QWidget* parent) {
    auto* s = named(name, new QSpinBox(parent));
    s->setRange(min, max);
    s->setSingleStep(step);
    s->setValue(value);
    return s;
}

// Colours of the colour box as the database keeps them: 0x00BBGGRR.
struct NamedColor {
    const char* name;
    int value;
};
const NamedColor kColors[] = {
    {"Black", 0x000000},  {"Maroon", 0x000080},  {"Green", 0x008000}, {"Olive", 0x008080},
    {"Navy", 0x800000},   {"Purple", 0x800080},  {"Teal", 0x808000},  {"Gray", 0x808080},
    {"Silver", 0xC0C0C0}, {"Red", 0x0000FF},     {"Lime", 0x00FF00},  {"Yellow", 0x00FFFF},
    {"Blue", 0xFF0000},   {"Fuchsia", 0xFF00FF}, {"Aqua", 0xFFFF00},  {"White", 0xFFFFFF}};
// Must stay equal to an entry of kColors; chooseColor appends an extra entry for a colour it does
// not find in the box.
constexpr int kAqua = 0xFFFF00;

// Red sits in the lowest byte, while QColor takes red first. Navy, 0x800000, gives red 0, green 0
// and blue 128; read as a usual RGB number it would come out as a dark red.
QColor colorOf(int value) {
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

} // namespace

// The page builders run first because the filling below writes straight into their widgets. The
// rule page gets no values here; FormShow fills it.
TFrmSet::TFrmSet(TDM& dm, QWidget* parent) : QDialog(parent), dm_(dm) {
    setObjectName(QStringLiteral("FrmSet"));
    setWindowTitle(QStringLiteral("系统参数设定"));
    PageControl1 = named("PageControl1", new QTabWidget(this));
    TabSheet1 = named("TabSheet1", new QWidget);
    TabSheet2 = named("TabSheet2", new QWidget);
    TabSheet3 = named("TabSheet3", new QWidget);
    TabSheet4 = named("TabSheet4", new QWidget);
    PageControl1->addTab(TabSheet1, QStringLiteral(" 基本参数 "));
    PageControl1->addTab(TabSheet2, QStringLiteral(" 统计规则 "));
    PageControl1->addTab(TabSheet3, QStringLiteral(" 假类设置 "));
    PageControl1->addTab(TabSheet4, QStringLiteral(" 字段定义 "));
    buildBasicPage();
    buildRulePage();
    buildLeavePage();
    buildFieldPage();
    S_OK = SpeedButton("S_OK", QStringLiteral("确定(&O)"), this);
    S_Exit = SpeedButton("S_Exit", QStringLiteral("取消(&C)"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(S_OK);
    buttons->addWidget(S_Exit);
    auto* top = new QVBoxLayout(this);
    top->addWidget(PageControl1);
    top->addLayout(buttons);
    connect(S_OK, &QPushButton::clicked, this, &TFrmSet::S_OKClick);
    connect(S_Exit, &QPushButton::clicked, this, &QDialog::reject);

    // FormCreate: the first page from BasePar.
    loadLeaveClasses();
    leaveState_ = 2;
    B_name->setText(BasePar.Company);
    // setValue clamps to the range given in buildBasicPage, so a stored 30 is shown as 60, and OK
    // then stores what is shown. The same holds for the other minute boxes.
    T_daylong->setValue(BasePar.Workdaylong);
    (BasePar.Twoday != 0 ? B_day2 : B_day1)->setChecked(true);
    C_Noin->setChecked(BasePar.Noclockin);
    T_latetime->setValue(BasePar.Latetime);
    C_Noout->setChecked(BasePar.Noclockout);
    T_leavetime->setValue(BasePar.Leavetime);
    C_AutoAddIn->setChecked(BasePar.IsovertimeIn);
    T_AddtimeIn->setValue(BasePar.OvertimeIn);
    C_AutoAdd->setChecked(BasePar.Isovertime);
    T_Addtime->setValue(BasePar.Overtime);
    C_DeductIn->setChecked(BasePar.DeductIn);
    C_DeductOut->setChecked(BasePar.DeductOut);
    // Gives the fewest digits that read back as the same double, so 1.5 shows as 1.5 and 2 as 2.
    // Pressing OK without touching a rate thus stores the identical number.
    const auto shortest = [](double v) { return QString::number(v, 'g', QLocale::FloatingPointShortest); };
    Overtime_1->setText(shortest(BasePar.WOvertime));
    Overtime_2->setText(shortest(BasePar.HOvertime));
    Overtime_3->setText(shortest(BasePar.FOvertime));
}

void TFrmSet::buildBasicPage() {
    QWidget* p = TabSheet1;
    GroupBox1 = named("GroupBox1", new QGroupBox(QStringLiteral("基本信息"), p));
    Label1 = NamedLabel("Label1", QStringLiteral("单位名称："), GroupBox1);
    B_name = named("B_name", new QLineEdit(GroupBox1));
    auto* info = new QHBoxLayout(GroupBox1);
    info->addWidget(Label1);
    info->addWidget(B_name, 1);

    GroupBox5 = named("GroupBox5", new QGroupBox(QStringLiteral("考勤计算"), p));
    C_Workday = NamedLabel("C_Workday", QStringLiteral("一个工作日计为"), GroupBox5);
    T_daylong = spin("T_daylong", 60, 1200, 30, 480, GroupBox5);
    Label2 = NamedLabel("Label2", QStringLiteral("分钟"), GroupBox5);
    GroupBox6 = named("GroupBox6", new QGroupBox(QStringLiteral("时段跨两日时"), GroupBox5));
    B_day1 = named("B_day1", new QRadioButton(QStringLiteral("计为第一日"), GroupBox6));
    B_day2 = named("B_day2", new QRadioButton(QStringLiteral("计为第二日"), GroupBox6));
    B_day1->setChecked(true);
    // The ids 0 and 1 equal the values of Twoday for the first and the second day, although
    // S_OKClick asks the radio button itself.
    twoday_ = new QButtonGroup(this);
    twoday_->addButton(B_day1, 0);
    twoday_->addButton(B_day2, 1);
    auto* days = new QHBoxLayout(GroupBox6);
    days->addWidget(B_day1);
    days->addWidget(B_day2);
    C_Noin = named("C_Noin", new QCheckBox(QStringLiteral("上班无签到时记为迟到"), GroupBox5));
    T_latetime = spin("T_latetime", 1, 480, 5, 60, GroupBox5);
    Label3 = NamedLabel("Label3", QStringLiteral("分钟"), GroupBox5);
    C_Noout = named("C_Noout", new QCheckBox(QStringLiteral("下班无签退时记为早退"), GroupBox5));
    T_leavetime = spin("T_leavetime", 1, 480, 5, 60, GroupBox5);
    Label4 = NamedLabel("Label4", QStringLiteral("分钟"), GroupBox5);
    C_AutoAddIn = named("C_AutoAddIn", new QCheckBox(QStringLiteral("上班"), GroupBox5));
    T_AddtimeIn = spin("T_AddtimeIn", 0, 480, 5, 60, GroupBox5);
    Label17 = NamedLabel("Label17", QStringLiteral("分钟前签到记加班"), GroupBox5);
    C_AutoAdd = named("C_AutoAdd", new QCheckBox(QStringLiteral("下班"), GroupBox5));
    T_Addtime = spin("T_Addtime", 0, 480, 5, 60, GroupBox5);
    Label5 = NamedLabel("Label5", QStringLiteral("分钟后签退记加班"), GroupBox5);
    C_DeductIn = named("C_DeductIn", new QCheckBox(QStringLiteral("上班是否进行扣除"), GroupBox5));
    C_DeductOut = named("C_DeductOut", new QCheckBox(QStringLiteral("下班是否进行扣除"), GroupBox5));
    auto* calc = new QGridLayout(GroupBox5);
    calc->addWidget(C_Workday, 0, 0);
    calc->addWidget(T_daylong, 0, 1);
    calc->addWidget(Label2, 0, 2);
    calc->addWidget(GroupBox6, 1, 0, 1, 3);
    calc->addWidget(C_Noin, 2, 0);
    calc->addWidget(T_latetime, 2, 1);
    calc->addWidget(Label3, 2, 2);
    calc->addWidget(C_Noout, 3, 0);
    calc->addWidget(T_leavetime, 3, 1);
    calc->addWidget(Label4, 3, 2);
    calc->addWidget(C_AutoAddIn, 4, 0);
    calc->addWidget(T_AddtimeIn, 4, 1);
    calc->addWidget(Label17, 4, 2);
    calc->addWidget(C_AutoAdd, 5, 0);
    calc->addWidget(T_Addtime, 5, 1);
    calc->addWidget(Label5, 5, 2);
    calc->addWidget(C_DeductIn, 6, 0);
    calc->addWidget(C_DeductOut, 6, 1, 1, 2);

    GroupBox7 = named("GroupBox7", new QGroupBox(QStringLiteral("加班倍率定义"), p));
    Label13 = NamedLabel("Label13", QStringLiteral("平日:"), GroupBox7);
    Overtime_1 = named("Overtime_1", new QLineEdit(QStringLiteral("1"), GroupBox7));
    Label14 = NamedLabel("Label14", QStringLiteral("假日:"), GroupBox7);
    Overtime_2 = named("Overtime_2", new QLineEdit(QStringLiteral("2"), GroupBox7));
    Label15 = NamedLabel("Label15", QStringLiteral("节日:"), GroupBox7);
    Overtime_3 = named("Overtime_3", new QLineEdit(QStringLiteral("3"), GroupBox7));
    auto* rates = new QHBoxLayout(GroupBox7);
    // The casts give the braced list a single element type; labels and line edits mixed without
    // them would not compile. The order of the list is the order on the page.
    for (QWidget* w : {static_cast<QWidget*>(Label13), static_cast<QWidget*>(Overtime_1),
                       static_cast<QWidget*>(Label14), static_cast<QWidget*>(Overtime_2),
                       static_cast<QWidget*>(Label15), static_cast<QWidget*>(Overtime_3)})
        rates->addWidget(w);
    auto* page = new QVBoxLayout(p);
    page->addWidget(GroupBox1);
    page->addWidget(GroupBox5);
    page->addWidget(GroupBox7);
    page->addStretch();
}

void TFrmSet::buildRulePage() {
    QWidget* p = TabSheet2;
    Label6 = NamedLabel("Label6", QStringLiteral("统计项目："), p);
    T_xm = named("T_xm", new QListWidget(p));
    // The row of an item is its index into Rule, so the order here must match RuleItem.
    // Translation replaces the texts in place and leaves the rows alone.
    T_xm->addItems({QStringLiteral("正常"), QStringLiteral("迟到"), QStringLiteral("早退"),
                    QStringLiteral("公出"), QStringLiteral("请假"), QStringLiteral("旷工"),
                    QStringLiteral("外出"), QStringLiteral("加班"), QStringLiteral("自由加班")});
    Label7 = NamedLabel("Label7", QStringLiteral("单位名称:"), p);
    T_name = named("T_name", new QComboBox(p));
    // The position is what a rule keeps in Units: 0 minutes, 1 hours, 2 workdays. Reordering the
    // entries would change the meaning of stored rules.
    T_name->addItems({QStringLiteral("分钟"), QStringLiteral("小时"), QStringLiteral("工作日")});
    Label8 = NamedLabel("Label8", QStringLiteral("最小单位数:"), p);
    T_count = named("T_count", new QLineEdit(p));
    GroupBox2 = named("GroupBox2", new QGroupBox(QStringLiteral("舍入控制"), p));
    T_sr1 = named("T_sr1", new QRadioButton(QStringLiteral("向下舍弃"), GroupBox2));
    T_sr2 = named("T_sr2", new QRadioButton(QStringLiteral("向上进位"), GroupBox2));
    T_sr3 = named("T_sr3", new QRadioButton(QStringLiteral("四舍五入"), GroupBox2));
    T_sr3->setChecked(true);
    auto* rounding = new QVBoxLayout(GroupBox2);
    rounding->addWidget(T_sr1);
    rounding->addWidget(T_sr2);
    rounding->addWidget(T_sr3);
    T_lj = named("T_lj", new QCheckBox(QStringLiteral("累计后进行舍入"), p));
    T_lj->setChecked(true);
    T_ac = named("T_ac", new QCheckBox(QStringLiteral("按次数进行计算"), p));
    auto* grid = new QGridLayout(p);
    grid->addWidget(Label6, 0, 0);
    grid->addWidget(T_xm, 1, 0, 6, 1);
    grid->addWidget(Label7, 1, 1);
    grid->addWidget(T_name, 1, 2);
    grid->addWidget(Label8, 2, 1);
    grid->addWidget(T_count, 2, 2);
    grid->addWidget(GroupBox2, 3, 1, 1, 2);
    grid->addWidget(T_lj, 4, 1, 1, 2);
    grid->addWidget(T_ac, 5, 1, 1, 2);
    // Follows the current row and not the mouse click, so moving through the list with the arrow
    // keys stores the item left as well.
    connect(T_xm, &QListWidget::currentRowChanged, this, &TFrmSet::T_xmClick);
    connect(T_ac, &QCheckBox::clicked, this, &TFrmSet::T_acClick);
}

void TFrmSet::buildLeavePage() {
    QWidget* p = TabSheet3;
    T_Insert = SpeedButton("T_Insert", QStringLiteral("增加(&A)"), p);
    T_Del = SpeedButton("T_Del", QStringLiteral("删除(&D)"), p);
    T_Edit = SpeedButton("T_Edit", QStringLiteral("修改(&E)"), p);
    T_Save = SpeedButton("T_Save", QStringLiteral("保存(&S)"), p);
    T_Cancel = SpeedButton("T_Cancel", QStringLiteral("取消(&C)"), p);
    T_Save->setEnabled(false);
    T_Cancel->setEnabled(false);
    auto* bar = new QHBoxLayout;
    for (QPushButton* b : {T_Insert, T_Del, T_Edit, T_Save, T_Cancel})
        bar->addWidget(b);
    bar->addStretch();
    DB_Leave = named("DB_Leave", new QTableWidget(0, 2, p));
    DB_Leave->setHorizontalHeaderLabels({QStringLiteral("名称"), QStringLiteral("颜色")});
    DB_Leave->setSelectionBehavior(QAbstractItemView::SelectRows);
    DB_Leave->setSelectionMode(QAbstractItemView::SingleSelection);
    // Cells are not edited in place. Changes go through the detail fields beside the table, where
    // T_SaveClick picks them up.
    DB_Leave->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DB_Leave->verticalHeader()->hide();
    GroupBox3 = named("GroupBox3", new QGroupBox(p));
    Label9 = NamedLabel("Label9", QStringLiteral("假类名称:"), GroupBox3);
    L_name = named("L_name", new QLineEdit(GroupBox3));
    Label10 = NamedLabel("Label10", QStringLiteral("表示颜色:"), GroupBox3);
    L_Color = named("L_Color", new QComboBox(GroupBox3));
    for (const NamedColor& c : kColors) {
        QPixmap swatch(16, 16);
        swatch.fill(colorOf(c.value));
        // The number travels as the entry's data: chosenColor reads it and chooseColor searches by
        // it. The visible name plays no part in what is stored.
        L_Color->addItem(QIcon(swatch), QString::fromLatin1(c.name), c.value);
    }
    chooseColor(kAqua);
    Label16 = NamedLabel("Label16", QStringLiteral("表示字符:"), GroupBox3);
    L_Show = named("L_Show", new QLineEdit(GroupBox3));
    platform::LimitTyping(L_Show, 2);
    auto* detail = new QGridLayout(GroupBox3);
    detail->addWidget(Label9, 0, 0);
    detail->addWidget(L_name, 0, 1);
    detail->addWidget(Label10, 1, 0);
    detail->addWidget(L_Color, 1, 1);
    detail->addWidget(Label16, 2, 0);
    detail->addWidget(L_Show, 2, 1);
    detail->setRowStretch(3, 1);
    auto* body = new QHBoxLayout;
    body->addWidget(DB_Leave, 1);
    body->addWidget(GroupBox3);
    auto* page = new QVBoxLayout(p);
    page->addLayout(bar);
    page->addLayout(body);
    // Has to come after the buttons, the table and the detail fields are created, as it touches
    // all of them.
    setLeaveEditing(false);
    connect(T_Insert, &QPushButton::clicked, this, &TFrmSet::T_InsertClick);
    connect(T_Edit, &QPushButton::clicked, this, &TFrmSet::T_EditClick);
    connect(T_Save, &QPushButton::clicked, this, &TFrmSet::T_SaveClick);
    connect(T_Cancel, &QPushButton::clicked, this, &TFrmSet::T_CancelClick);
    connect(T_Del, &QPushButton::clicked, this, &TFrmSet::T_DelClick);
    connect(DB_Leave, &QTableWidget::currentCellChanged, this, &TFrmSet::DB_LeaveChangeNodeEx);
}

void TFrmSet::buildFieldPage() {
    QWidget* p = TabSheet4;
    GroupBox4 = named("GroupBox4", new QGroupBox(p));
    Label11 = NamedLabel("Label11", QStringLiteral("字段名称:"), GroupBox4);
    Z_type = named("Z_type", new QComboBox(GroupBox4));
    Z_type->addItems(
        {QStringLiteral("职务"), QStringLiteral("学历"), QStringLiteral("专业"), QStringLiteral("民族")});
    // Starts with no field chosen, since adding the items selects the first one. The signal is
    // connected further down, so neither step reads the database.
    Z_type->setCurrentIndex(-1);
    Z_List = named("Z_List", new QListWidget(GroupBox4));
    Label12 = NamedLabel("Label12", QStringLiteral("输入新的字段值:"), GroupBox4);
    Z_Text = named("Z_Text", new QLineEdit(GroupBox4));
    Z_add = SpeedButton("Z_add", QStringLiteral("增加(&A)"), GroupBox4);
    Z_Del = SpeedButton("Z_Del", QStringLiteral("删除(&D)"), GroupBox4);
    auto* grid = new QGridLayout(GroupBox4);
    grid->addWidget(Label11, 0, 0);
    grid->addWidget(Z_type, 0, 1);
    grid->addWidget(Z_List, 1, 0, 4, 2);
    grid->addWidget(Label12, 1, 2);
    grid->addWidget(Z_Text, 2, 2);
    grid->addWidget(Z_add, 3, 2);
    grid->addWidget(Z_Del, 4, 2);
    auto* page = new QVBoxLayout(p);
    page->addWidget(GroupBox4);
    connect(Z_type, &QComboBox::currentIndexChanged, this, &TFrmSet::Z_typeChange);
    connect(Z_add, &QPushButton::clicked, this, &TFrmSet::Z_AddClick);
    connect(Z_Del, &QPushButton::clicked, this, &TFrmSet::Z_DelClick);
}

// The start-up work is tied to the first showing; hiding the window and showing it again neither
// resets the rule page nor logs another opening.
void TFrmSet::showEvent(QShowEvent* event) {
    if (!shown_) {
        // Set before the call, so a further show event arriving while FormShow has a message box
        // open does not start it again.
        shown_ = true;
        FormShow();
    }
    QDialog::showEvent(event);
}

void TFrmSet::FormShow() {
    ApplyFontSet(this);
    ApplyWindowCaption(this, kSection);
    ApplyControlCaptions(this, kSection);
    for (int i = 0; i < PageControl1->count(); ++i)
        PageControl1->setTabText(i, GetLangText(kSection, QStringLiteral("TabSheet%1.Caption").arg(i + 1),
                                                PageControl1->tabText(i)));
    // Keys whose case differs from the component names.
    C_AutoAdd->setText(GetLangText(kSection, QStringLiteral("C_AutoAdd.Caption"), C_AutoAdd->text()));
    Z_add->setText(GetLangText(kSection, QStringLiteral("Z_add.Caption"), Z_add->text()));
    // The present texts are joined with CRLF, passed as the default for the key, and the answer is
    // split again. A language entry is therefore one string with a line per item, in the order of
    // the items.
    const auto items = [](QStringList current, const QString& key) {
        const QString text = GetLangText(kSection, key, current.join(QStringLiteral("\r\n")));
        return text.split(QStringLiteral("\r\n"));
    };
    {
        // Without the block, refilling the emptied box would select its first entry and make
        // Z_typeChange query the database for a field nobody chose.
        const QSignalBlocker block(Z_type);
        const QStringList fields = items(
            [this] {
                QStringList l;
                for (int i = 0; i < Z_type->count(); ++i)
                    l << Z_type->itemText(i);
                return l;
            }(),
            QStringLiteral("Z_type.Items.Text"));
        Z_type->clear();
        // Entries past the fifth are dropped because chosenField has names for Field1 to Field5
        // and no more. Fewer entries simply leave fewer fields to choose.
        Z_type->addItems(fields.mid(0, kFieldCount));
        Z_type->setCurrentIndex(-1);
    }
    {
        const QSignalBlocker block(T_xm);
        const QStringList rules = items(
            [this] {
                QStringList l;
                for (int i = 0; i < T_xm->count(); ++i)
                    l << T_xm->item(i)->text();
                return l;
            }(),
            QStringLiteral("T_Xm.Items.Text"));
        // The shorter of the two lists decides. Surplus lines of the language text are ignored,
        // and items without a line keep their present text, so the number of rows stays that of
        // the built list.
        for (int i = 0; i < T_xm->count() && i < rules.size(); ++i)
            T_xm->item(i)->setText(rules[i]);
    }
    const QStringList units = items({T_name->itemText(0), T_name->itemText(1), T_name->itemText(2)},
                                    QStringLiteral("T_name.Items.Text"));
    for (int i = 0; i < T_name->count() && i < units.size(); ++i)
        T_name->setItemText(i, units[i]);
    DB_Leave->setHorizontalHeaderLabels(
        {GetLangText(kSection, QStringLiteral("DB_leaveColumn1.Caption"), QStringLiteral("名称")),
         GetLangText(kSection, QStringLiteral("DB_leaveColumn2.Caption"), QStringLiteral("颜色"))});

    showRule(0);
    {
        const QSignalBlocker block(T_xm);
        T_xm->setCurrentRow(0);
    }
    currentItem_ = 0;
    // Every opening is logged, whether or not anything is stored afterwards.
    QSqlDatabase db = dm_.db();
    QString error;
    // A failed log entry is reported but does not keep the window from opening.
    if (!WriteOpLog(db, ResText(QStringLiteral("WriteOPLog7"), QStringLiteral("操作系统参数设定")), &error))
        DatabaseErrorBox(error, this);
}

// Copies one entry of Rule into the widgets without reading the database. An index outside the
// items, such as the -1 of a list without a current row, leaves the page as it is.
void TFrmSet::showRule(int index) {
    if (index < 0 || index >= RuleItem::Count) return;
    const TRULE& r = Rule[size_t(index)];
    // A unit number outside the list shows an empty box and not a wrong unit.
    T_name->setCurrentIndex(r.Units >= 0 && r.Units < T_name->count() ? r.Units : -1);
    // The box gets one decimal, and SaveRule later reads the number back from this very text.
    T_count->setText(OneDecimalText(r.MinUnit));
    if (r.SRControl == 0)
        T_sr1->setChecked(true);
    else if (r.SRControl == 1)
        T_sr2->setChecked(true);
    else if (r.SRControl == 2)
        T_sr3->setChecked(true);
    T_lj->setChecked(r.Isaddup);
    T_ac->setChecked(r.Istimes);
    // setChecked does not emit clicked, so the enabling has to be brought in line by hand. It
    // comes after both ticks are set, because counting by times clears the tick of T_lj.
    T_acClick();
}

// Choosing another item commits the one being left: its widgets are stored first, and the new rule
// is shown only if that worked.
void TFrmSet::T_xmClick(int item) {
    if (item == currentItem_) return;
    if (!SaveRule(currentItem_)) {
        // The item left could not be stored: it stays the one shown.
        const QSignalBlocker block(T_xm);
        T_xm->setCurrentRow(currentItem_);
        return;
    }
    // Moves on only after the save, so the widgets belong to entry currentItem_ whenever SaveRule
    // is called with it, also from S_OKClick.
    currentItem_ = item;
    showRule(item);
}

bool TFrmSet::SaveRule(int index) {
    // True means there was nothing to store, so the callers carry on.
    if (index < 0 || index >= RuleItem::Count) return true;
    bool ok = false;
    double minUnit = T_count->text().trimmed().toDouble(&ok);
    if (!ok) {
        DatabaseErrorBox(QStringLiteral("'%1' is not a valid floating point value").arg(T_count->text()),
                         this);
        return false;
    }
    // The test is made on the one-decimal text, so it catches small values as well as an exact
    // zero: 0.04 reads 0.0 and becomes 1, and -0.04 reads -0.0 and does the same.
    if (OneDecimalText(minUnit) == QLatin1String("0.0") || OneDecimalText(minUnit) == QLatin1String("-0.0")) {
        T_count->setText(QStringLiteral("1"));
        minUnit = 1;
    }
    // Works on a copy. Members the page does not show keep their values, and Rule stays untouched
    // until the row is written.
    TRULE rule = Rule[size_t(index)];
    rule.Units = T_name->currentIndex();
    rule.MinUnit = minUnit;
    rule.SRControl = T_sr1->isChecked() ? 0 : T_sr2->isChecked() ? 1 : 2;
    rule.Isaddup = T_lj->isChecked();
    rule.Istimes = T_ac->isChecked();
    QSqlDatabase db = dm_.db();
    QString error;
    if (!SaveRuleRow(db, rule, &error)) {
        DatabaseErrorBox(error, this);
        return false;
    }
    // Memory follows the database: after a failed write the entry still holds the old rule.
    Rule[size_t(index)] = rule;
    return true;
}

// Counting by times makes unit, minimum and rounding irrelevant, so they are greyed out. SaveRule
// still reads and stores them, which means the minimum must hold a number even while it is
// disabled.
void TFrmSet::T_acClick() {
    const bool byCount = T_ac->isChecked();
    for (QWidget* w :
         {static_cast<QWidget*>(T_name), static_cast<QWidget*>(T_count), static_cast<QWidget*>(T_sr1),
          static_cast<QWidget*>(T_sr2), static_cast<QWidget*>(T_sr3), static_cast<QWidget*>(T_lj)})
        w->setEnabled(!byCount);
    // This tick is lost: clearing T_ac again enables the box but does not restore it.
    if (byCount) T_lj->setChecked(false);
}

// Stores in a fixed order and stops at the first failure with the window still open: the rule on
// show, then the check of the three rates, then the basic parameters.
void TFrmSet::S_OKClick() {
    if (!SaveRule(currentItem_)) return;
    // Starts from the current parameters so that members without a widget here are passed on
    // unchanged.
    TBasePar v = BasePar;
    bool ok1 = false;
    bool ok2 = false;
    bool ok3 = false;
    v.WOvertime = Overtime_1->text().trimmed().toDouble(&ok1);
    v.HOvertime = Overtime_2->text().trimmed().toDouble(&ok2);
    v.FOvertime = Overtime_3->text().trimmed().toDouble(&ok3);
    if (!ok1 || !ok2 || !ok3) {
        // Names the first unreadable rate in page order, so with several wrong ones the user meets
        // them one at a time.
        const QLineEdit* bad = !ok1 ? Overtime_1 : !ok2 ? Overtime_2 : Overtime_3;
        DatabaseErrorBox(QStringLiteral("'%1' is not a valid floating point value").arg(bad->text()), this);
        return;
    }
    // OK can be pressed by its shortcut while a box still has the focus; text typed there is
    // turned into a value before value() is read.
    for (QSpinBox* s : {T_daylong, T_latetime, T_leavetime, T_AddtimeIn, T_Addtime})
        s->interpretText();
    v.Company = B_name->text();
    v.Workdaylong = T_daylong->value();
    v.Twoday = B_day1->isChecked() ? 0 : 1;
    v.Noclockin = C_Noin->isChecked();
    v.Latetime = T_latetime->value();
    v.Noclockout = C_Noout->isChecked();
    v.Leavetime = T_leavetime->value();
    v.IsovertimeIn = C_AutoAddIn->isChecked();
    v.OvertimeIn = T_AddtimeIn->value();
    v.Isovertime = C_AutoAdd->isChecked();
    v.Overtime = T_Addtime->value();
    v.DeductIn = C_DeductIn->isChecked();
    v.DeductOut = C_DeductOut->isChecked();
    QSqlDatabase db = dm_.db();
    QString error;
    if (!SaveBaseParams(db, v, &error)) {
        DatabaseErrorBox(error, this);
        return;
    }
    accept();
}

// Rebuilds the table from the database and selects the class with the given id. With -1, or an id
// no longer present, the first row is selected.
void TFrmSet::loadLeaveClasses(int selectClassid) {
    // Inserting rows and moving the current cell would otherwise call DB_LeaveChangeNodeEx on
    // half-built rows. It is called once by hand at the end.
    const QSignalBlocker block(DB_Leave);
    DB_Leave->setRowCount(0);
    QSqlQuery q(dm_.db());
    if (!q.exec(QStringLiteral(
            "SELECT Classid, Classname, ViewColor, Showas FROM LeaveClass ORDER BY Classid"))) {
        DatabaseErrorBox(q.lastError().text(), this);
        return;
    }
    int select = 0;
    while (q.next()) {
        const int row = DB_Leave->rowCount();
        DB_Leave->insertRow(row);
        auto* name = new QTableWidgetItem(q.value(1).toString());
        // The name cell carries the whole record: the id here, the colour in the next role and the
        // display text in the one after. Showing, updating and deleting a class work from these
        // without another query.
        name->setData(Qt::UserRole, q.value(0).toInt());
        name->setData(Qt::UserRole + 1, q.value(2).toInt());
        name->setData(Qt::UserRole + 2, q.value(3).toString());
        DB_Leave->setItem(row, 0, name);
        auto* colour = new QTableWidgetItem;
        // The colour column shows the class's colour where the row has a name.
        if (!name->text().isEmpty()) colour->setBackground(colorOf(q.value(2).toInt()));
        DB_Leave->setItem(row, 1, colour);
        if (q.value(0).toInt() == selectClassid) select = row;
    }
    if (DB_Leave->rowCount() > 0) DB_Leave->setCurrentCell(select, 0);
    DB_LeaveChangeNodeEx();
}

void TFrmSet::DB_LeaveChangeNodeEx() {
    // During an insert the detail fields hold the new class being typed and must not be
    // overwritten by the current row.
    if (leaveState_ == 1) return;
    const QTableWidgetItem* item = DB_Leave->item(DB_Leave->currentRow(), 0);
    if (!item) return;
    L_name->setText(item->text());
    chooseColor(item->data(Qt::UserRole + 1).toInt());
    L_Show->setText(item->data(Qt::UserRole + 2).toString());
}

void TFrmSet::setLeaveEditing(bool editing) {
    L_name->setReadOnly(!editing);
    L_Show->setReadOnly(!editing);
    L_Color->setEnabled(editing);
    T_Insert->setEnabled(!editing);
    T_Del->setEnabled(!editing);
    T_Edit->setEnabled(!editing);
    // With the table locked, the current row cannot be changed by the user while editing, so
    // T_SaveClick updates the row the edit began with.
    DB_Leave->setEnabled(!editing);
    T_Save->setEnabled(editing);
    T_Cancel->setEnabled(editing);
}

int TFrmSet::chosenColor() const {
    return L_Color->currentData().toInt();
}

// Selects the entry with this number and adds one for a colour outside the sixteen named ones, so
// that editing such a class does not change its colour. For 0x0080FF the new entry reads $000080ff
// with an orange swatch, and it stays in the box for later classes.
void TFrmSet::chooseColor(int color) {
    int index = L_Color->findData(color);
    if (index < 0) {
        QPixmap swatch(16, 16);
        swatch.fill(colorOf(color));
        L_Color->addItem(QIcon(swatch), QStringLiteral("$%1").arg(color, 8, 16, QLatin1Char('0')), color);
        index = L_Color->count() - 1;
    }
    L_Color->setCurrentIndex(index);
}

// Name and display text start empty, while the colour remains the one last shown. Nothing is
// written until T_SaveClick.
void TFrmSet::T_InsertClick() {
    leaveState_ = 1;
    setLeaveEditing(true);
    L_name->clear();
    L_Show->clear();
    L_name->setFocus();
}

void TFrmSet::T_EditClick() {
    if (DB_Leave->currentRow() < 0) return;
    // Editing shares the value 2 with browsing; what sets it apart is that the fields are
    // unlocked.
    leaveState_ = 2;
    setLeaveEditing(true);
    L_name->setFocus();
}

void TFrmSet::T_SaveClick() {
    QSqlDatabase db = dm_.db();
    QString error;
    int classid = -1;
    bool ok = false;
    if (leaveState_ == 1) {
        // On an insert the new id comes back through classid, which lets the reload below select
        // the new class.
        ok = InsertLeaveClass(db, L_name->text(), chosenColor(), L_Show->text(), &classid, &error);
    } else if (const QTableWidgetItem* item = DB_Leave->item(DB_Leave->currentRow(), 0)) {
        classid = item->data(Qt::UserRole).toInt();
        ok = UpdateLeaveClass(db, classid, L_name->text(), chosenColor(), L_Show->text(), &error);
    }
    if (!ok) {
        // The text is empty when there was no current row to update; nothing is shown then.
        if (!error.isEmpty()) DatabaseErrorBox(error, this);
        return; // the page stays in its edit state
    }
    // Must precede the reload: in state 1 DB_LeaveChangeNodeEx returns at once, and the detail
    // fields would not follow the selected row.
    leaveState_ = 2;
    setLeaveEditing(false);
    loadLeaveClasses(classid);
}

void TFrmSet::T_CancelClick() {
    // Leaving the insert state first lets the last call put the current row's values back over
    // what was typed.
    leaveState_ = 2;
    setLeaveEditing(false);
    DB_LeaveChangeNodeEx();
}

void TFrmSet::T_DelClick() {
    const QTableWidgetItem* item = DB_Leave->item(DB_Leave->currentRow(), 0);
    if (!item) return;
    if (!ConfirmText(ResText(QStringLiteral("DeleteHDtype"), QStringLiteral("确定要删除选中的假类吗？")),
                     this))
        return;
    QSqlDatabase db = dm_.db();
    QString error;
    if (!DeleteLeaveClass(db, item->data(Qt::UserRole).toInt(), &error)) DatabaseErrorBox(error, this);
    // Runs after a failed delete too, so the table shows what the database really holds. The first
    // row becomes current.
    loadLeaveClasses();
}

// Turns the position in the box into a column name: the first entry gives Field1, the fifth
// Field5. An empty result means no field is chosen, and the callers stop on it.
QString TFrmSet::chosenField() const {
    const int index = Z_type->currentIndex();
    if (index < 0 || index >= kFieldCount) return {};
    return QStringLiteral("Field%1").arg(index + 1);
}

// Both boxes are emptied before the field is checked, so values of the previous field do not
// remain when none is chosen.
void TFrmSet::Z_typeChange() {
    Z_Text->clear();
    Z_List->clear();
    const QString field = chosenField();
    if (field.isEmpty()) return;
    QSqlDatabase db = dm_.db();
    QStringList values;
    QString error;
    if (!FieldValues(db, field, &values, &error)) DatabaseErrorBox(error, this);
    Z_List->addItems(values);
}

void TFrmSet::Z_AddClick() {
    const QString value = Z_Text->text();
    if (value.isEmpty()) {
        Z_Text->setFocus();
        return;
    }
    // Only an exact match counts as a duplicate: values that differ in case or in a trailing blank
    // are separate, as the text is not trimmed.
    if (!Z_List->findItems(value, Qt::MatchExactly | Qt::MatchCaseSensitive).isEmpty()) {
        WarningBox(ResText(QStringLiteral("SameValue"), QStringLiteral("输入的字段值已经存在，请重新输入！")),
                   this);
        Z_Text->clear();
        Z_Text->setFocus();
        return;
    }
    const QString field = chosenField();
    if (field.isEmpty()) return;
    QSqlDatabase db = dm_.db();
    QString error;
    if (!AddFieldValue(db, field, value, &error)) {
        DatabaseErrorBox(error, this);
        return;
    }
    // The list is extended only after the database took the value. It goes to the end without
    // reading the field again.
    Z_List->addItem(value);
    Z_Text->clear();
    Z_Text->setFocus();
}

void TFrmSet::Z_DelClick() {
    QListWidgetItem* item = Z_List->currentItem();
    // A list can have a current item that is not selected, for instance after a Ctrl click took
    // the selection away. Deleting needs a visible choice.
    if (!item || !item->isSelected()) return;
    if (!ConfirmText(ResText(QStringLiteral("DeleteValue"), QStringLiteral("您确定要删除该字段值吗？")),
                     this))
        return;
    const QString field = chosenField();
    if (field.isEmpty()) return;
    QSqlDatabase db = dm_.db();
    QString error;
    if (!DeleteFieldValue(db, field, item->text(), &error)) {
        DatabaseErrorBox(error, this);
        return;
    }
    // takeItem hands the item over to the caller, so it has to be deleted here. Its text was
    // needed for the database call before that.
    delete Z_List->takeItem(Z_List->row(item));
}

} // namespace rotaworks
