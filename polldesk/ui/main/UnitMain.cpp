// Builds the main window's ribbon, views, status bar and terminal pop-up menu.
#include "main/UnitMain.h"

#include "DialogParts.h"
#include "TypedDates.h"
#include "app/Globals.h"
#include "app/MemTableModel.h"
#include "app/UnitDM.h"
#include "app/VoiceThread.h"
#include "link/TerminalServer.h"
#include "records/Unt_Popup.h"
#include "terminal/ModelCaps.h"
#include "terminals/TerminalList.h"
#include "widgets/Ribbon.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace polldesk {

namespace {
// The object name stays fixed while the text changes with the language, so the action can be found
// by name. The owner is its parent and deletes it.
QAction* namedAction(QObject* owner, const char* name, const QString& text) {
    auto* a = new QAction(text, owner);
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

} // namespace

// A group of the ribbon: its tool bar with the group's caption under it. The caption follows the
// bar's title, which the language texts set.
QToolBar* ribbonGroup(QWidget* page, const char* name, const QString& caption) {
    // The page must carry the layout made by ribbonTab: a QHBoxLayout whose last item is a
    // stretch. The group goes in just before that stretch, so groups stand from left to right in
    // the order of the calls.
    auto* box = new QWidget(page);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(2, 0, 2, 0);
    layout->setSpacing(0);
    auto* bar = new QToolBar(caption, box);
    bar->setObjectName(QString::fromLatin1(name));
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    bar->setIconSize(QSize(32, 32));
    auto* label = new QLabel(caption, box);
    label->setAlignment(Qt::AlignCenter);
    // Disabled only to draw the caption in the greyed text colour.
    label->setEnabled(false);
    QObject::connect(bar, &QToolBar::windowTitleChanged, label, &QLabel::setText);
    layout->addWidget(bar, 1);
    layout->addWidget(label);
    auto* pageLayout = qobject_cast<QHBoxLayout*>(page->layout());
    // On a fresh page count() is 1, so the box goes to index 0. The line below then finds count()
    // at 2 and goes to index 1, leaving the stretch last at index 2, and the next group starts
    // there.
    pageLayout->insertWidget(pageLayout->count() - 1, box);
    auto* line = new QFrame(page);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    pageLayout->insertWidget(pageLayout->count() - 1, line);
    return bar;
}

static QWidget* ribbonTab(QTabWidget* ribbon, const char* name, const QString& caption) {
    auto* page = new QWidget(ribbon);
    page->setObjectName(QString::fromLatin1(name));
    auto* layout = new QHBoxLayout(page);
    layout->setContentsMargins(2, 2, 2, 2);
    // This stretch keeps the groups packed to the left, and ribbonGroup relies on it being the
    // last item.
    layout->addStretch();
    ribbon->addTab(page, caption);
    return page;
}

QAction* largeButton(QObject* owner, QToolBar* bar, const char* name, const QString& text,
                     QStyle::StandardPixmap icon) {
    QAction* a = namedAction(owner, name, text);
    // The icon is made at the bar's own icon size and in its style, so the bar's size must be set
    // before buttons are added, as ribbonGroup does.
    a->setIcon(platform::IconAtSize(bar->style()->standardIcon(icon), bar->iconSize()));
    bar->addAction(a);
    return a;
}

namespace {

// Places one label and field pair. `column` counts pairs, not grid columns: pair 0 takes grid
// columns 0 and 1, pair 1 takes 2 and 3.
QLineEdit* counterEdit(QGridLayout* grid, QWidget* owner, const char* name, const QString& caption, int row,
                       int column) {
    auto* edit = new QLineEdit(owner);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setReadOnly(true);
    // The first pair column holds the start and end times and needs more width than the plain
    // counts in the second.
    edit->setMinimumWidth(column == 0 ? 130 : 60);
    auto* label = new QLabel(caption, owner);
    label->setBuddy(edit);
    grid->addWidget(label, row, column * 2);
    grid->addWidget(edit, row, column * 2 + 1);
    return edit;
}

// The real-time grid's columns: a choice of the record table's fields, each under the name by which
// the language texts address it.
class GridColumns : public QSortFilterProxyModel {
public:
    // The list picks the columns but does not order them: they appear in the order of the source
    // model. A field the source does not have is left out silently. The captions are written into
    // the source model itself, so another view on the same model would show them too.
    GridColumns(const QString& viewName, const std::vector<std::pair<QString, QString>>& fieldsAndCaptions,
                QAbstractItemModel* source, QObject* parent)
        : QSortFilterProxyModel(parent), viewName_(viewName) {
        setSourceModel(source);
        for (const auto& [field, caption] : fieldsAndCaptions) {
            for (int c = 0; c < source->columnCount(); ++c)
                if (source->headerData(c, Qt::Horizontal, ColumnNameRole).toString() == field) {
                    sourceColumns_.push_back(c);
                    source->setHeaderData(c, Qt::Horizontal, caption, Qt::DisplayRole);
                }
        }
        // setSourceModel ran while sourceColumns_ was still empty, when the filter accepted no
        // column. Filtering again here makes the chosen columns appear.
        invalidate();
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        // Hides the source's field name behind a name made from the view and the shown position,
        // counted from one: section 0 gives "cxGrid1DBTableView1Column1". TranslateColumns builds
        // its key from this name, so adding or moving a column shifts the keys of those after it.
        if (orientation == Qt::Horizontal && role == ColumnNameRole)
            return viewName_ + QStringLiteral("Column") + QString::number(section + 1);
        return QSortFilterProxyModel::headerData(section, orientation, role);
    }

protected:
    bool filterAcceptsColumn(int column, const QModelIndex&) const override {
        // `column` is a source column number, the same numbering that the constructor stored.
        return std::find(sourceColumns_.begin(), sourceColumns_.end(), column) != sourceColumns_.end();
    }

private:
    QString viewName_;
    // Source column numbers, filled once in the constructor; they hold only while the source keeps
    // its columns in place.
    std::vector<int> sourceColumns_;
};
} // namespace

// The order of the steps matters, because the widget pointers have no value until their build step
// has run. buildRibbon makes dxRibbon1, which buildViews puts into the window; buildViews makes
// cxListView1, which the server needs. Settings, database and server start are not touched here.
TFrmMain::TFrmMain(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("FrmMain"));
    setWindowTitle(QStringLiteral("通讯软件"));
    platform::AcceptTypedDates();

    // The application menu.
    S_OP = namedAction(this, "S_OP", QStringLiteral("设置管理密码"));
    S_DB = namedAction(this, "S_DB", QStringLiteral("设置数据库连接"));
    S_AutoDown = namedAction(this, "S_AutoDown", QStringLiteral("定时下载记录"));
    S_BaseSet = namedAction(this, "S_BaseSet", QStringLiteral("基本参数设置"));
    S_Exit = namedAction(this, "S_Exit", QStringLiteral("退出系统"));
    QMenu* system = menuBar()->addMenu(QStringLiteral("系统"));
    system->setObjectName(QStringLiteral("ApplicationMenu"));
    system->addAction(S_BaseSet);
    system->addAction(S_AutoDown);
    system->addAction(S_OP);
    system->addAction(S_DB);
    system->addSeparator();
    system->addAction(S_Exit);
    connect(S_OP, &QAction::triggered, this, &TFrmMain::S_OPClick);
    connect(S_DB, &QAction::triggered, this, &TFrmMain::S_DBClick);
    connect(S_AutoDown, &QAction::triggered, this, &TFrmMain::S_AutoDownClick);
    connect(S_BaseSet, &QAction::triggered, this, &TFrmMain::S_BaseSetClick);
    connect(S_Exit, &QAction::triggered, this, &TFrmMain::S_ExitClick);

    // The colour schemes: one of the three is down.
    S_blue = namedAction(this, "S_blue", QStringLiteral("蓝色"));
    S_Black = namedAction(this, "S_Black", QStringLiteral("黑色"));
    S_Silver = namedAction(this, "S_Silver", QStringLiteral("银色"));
    // A QActionGroup is exclusive by default, so checking one scheme releases the others.
    auto* schemes = new QActionGroup(this);
    for (QAction* a : {S_blue, S_Black, S_Silver}) {
        a->setCheckable(true);
        schemes->addAction(a);
    }
    // Checked to match the initial value of style_, "Blue". setChecked does not emit triggered, so
    // no click handler runs for it.
    S_blue->setChecked(true);
    QMenu* styleMenu = menuBar()->addMenu(QStringLiteral("风格"));
    styleMenu->setObjectName(QStringLiteral("StyleMenu"));
    styleMenu->addActions(schemes->actions());
    connect(S_blue, &QAction::triggered, this, &TFrmMain::S_blueClick);
    connect(S_Black, &QAction::triggered, this, &TFrmMain::S_BlackClick);
    connect(S_Silver, &QAction::triggered, this, &TFrmMain::S_SilverClick);

    // The quick-access bar: the language combo, and the device-type combo that is never shown.
    LanguageBar = addToolBar(QStringLiteral("Language"));
    LanguageBar->setObjectName(QStringLiteral("LanguageBar"));
    C_Language = new QComboBox(this);
    C_Language->setObjectName(QStringLiteral("C_Language"));
    C_Language->setMinimumContentsLength(12);
    auto* languageLabel = new QLabel(QStringLiteral(" 语言："), this);
    languageLabel->setBuddy(C_Language);
    LanguageBar->addWidget(languageLabel);
    LanguageBar->addWidget(C_Language);
    // Fires for changes made by code as well as by the user, including the first item added to an
    // empty combo. The lambda drops the index, which the handler does not take.
    connect(C_Language, &QComboBox::currentIndexChanged, this, [this] { C_LanguageChange(); });
    C_DeviceType = new QComboBox(this);
    C_DeviceType->setObjectName(QStringLiteral("C_DeviceType"));
    // The combo has the window as parent but sits in no layout, so without this it would appear in
    // the window's top left corner when the window is shown. Its index still works, and changing
    // it still calls C_DeviceTypeChange.
    C_DeviceType->setVisible(false);
    connect(C_DeviceType, &QComboBox::currentIndexChanged, this, [this] { C_DeviceTypeChange(); });

    buildRibbon();
    buildViews();
    buildStatusBar();
    buildPopupMenu();

    // Both timers are only prepared here, with intervals of 3 seconds and 1 second; neither is
    // started.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(3000);
    connect(Timer1, &QTimer::timeout, this, &TFrmMain::Timer1Timer);
    Timer3 = new QTimer(this);
    Timer3->setObjectName(QStringLiteral("Timer3"));
    Timer3->setInterval(1000);
    connect(Timer3, &QTimer::timeout, this, &TFrmMain::Timer3Timer);

    popUp_ = new TPopUp(this);
    // The server gets references to the terminal list and to this window as its host, so both must
    // exist now and outlive it.
    server_ = std::make_unique<TTerminalServer>(*cxListView1, *this);
    SetColourScheme(style_);
    // The lambdas capture only `this` and read the members when they are called, not now.
    plugSeams();
}

void TFrmMain::buildRibbon() {
    dxRibbon1 = new QTabWidget(this);
    dxRibbon1->setObjectName(QStringLiteral("dxRibbon1"));
    dxRibbon1->setDocumentMode(true);
    // The Maximum height policy keeps the ribbon at the height it needs, so spare height goes to
    // the views below it.
    dxRibbon1->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    // The five pages are made before any group, so that each group finds its page with the layout
    // in place. The dxRibbon1TabChanged index follows this order, with 0 for the first page.
    dxRibbon1Tab1 = ribbonTab(dxRibbon1, "dxRibbon1Tab1", QStringLiteral("考勤机管理"));
    dxRibbon1Tab2 = ribbonTab(dxRibbon1, "dxRibbon1Tab2", QStringLiteral("实时监控"));
    dxRibbon1Tab3 = ribbonTab(dxRibbon1, "dxRibbon1Tab3", QStringLiteral("人员管理"));
    dxRibbon1Tab4 = ribbonTab(dxRibbon1, "dxRibbon1Tab4", QStringLiteral("记录管理"));
    dxRibbon1Tab5 = ribbonTab(dxRibbon1, "dxRibbon1Tab5", QStringLiteral("U 盘管理"));

    QToolBar* terminals = ribbonGroup(dxRibbon1Tab1, "dxBarManager1Bar1", QStringLiteral("终端管理"));
    S_AddC =
        largeButton(this, terminals, "S_AddC", QStringLiteral("增加终端"), QStyle::SP_FileDialogNewFolder);
    S_ModifyC = largeButton(this, terminals, "S_ModifyC", QStringLiteral("修改终端"),
                            QStyle::SP_FileDialogDetailedView);
    S_DelC = largeButton(this, terminals, "S_DelC", QStringLiteral("删除终端"), QStyle::SP_TrashIcon);
    QToolBar* machines = ribbonGroup(dxRibbon1Tab1, "dxBarManager1Bar2", QStringLiteral("考勤机管理"));
    S_SyncTime =
        largeButton(this, machines, "S_SyncTime", QStringLiteral("同步时间"), QStyle::SP_BrowserReload);
    S_Init =
        largeButton(this, machines, "S_Init", QStringLiteral("初始化设备"), QStyle::SP_DialogResetButton);
    S_ReadNewRec =
        largeButton(this, machines, "S_ReadNewRec", QStringLiteral("读取  新记录"), QStyle::SP_ArrowDown);
    S_ReadRec = largeButton(this, machines, "S_ReadRec", QStringLiteral("读取   全部记录"),
                            QStyle::SP_FileDialogContentsView);
    S_DelRec =
        largeButton(this, machines, "S_DelRec", QStringLiteral("清除记录"), QStyle::SP_DialogDiscardButton);
    connect(S_AddC, &QAction::triggered, this, &TFrmMain::S_AddCClick);
    connect(S_ModifyC, &QAction::triggered, this, &TFrmMain::S_ModifyCClick);
    connect(S_DelC, &QAction::triggered, this, &TFrmMain::S_DelCClick);
    connect(S_SyncTime, &QAction::triggered, this, &TFrmMain::S_SyncTimeClick);
    connect(S_Init, &QAction::triggered, this, &TFrmMain::S_InitClick);
    connect(S_ReadNewRec, &QAction::triggered, this, &TFrmMain::S_ReadNewRecClick);
    connect(S_ReadRec, &QAction::triggered, this, &TFrmMain::S_ReadRecClick);
    connect(S_DelRec, &QAction::triggered, this, &TFrmMain::S_DelRecClick);
    buildRibbonParams();

    // Monitoring on and off: two check buttons of one group, "off" down at start.
    QToolBar* monitor = ribbonGroup(dxRibbon1Tab2, "dxBarManager1Bar4", QStringLiteral("实时监控"));
    S_Start = largeButton(this, monitor, "S_Start", QStringLiteral("启用实时"), QStyle::SP_MediaPlay);
    S_End = largeButton(this, monitor, "S_End", QStringLiteral("禁用实时"), QStyle::SP_MediaStop);
    auto* onOff = new QActionGroup(this);
    for (QAction* a : {S_Start, S_End}) {
        a->setCheckable(true);
        onOff->addAction(a);
    }
    // The monitor starts switched off, so "off" is shown down and cannot be pressed. setChecked
    // emits no triggered signal, so S_EndClick does not run during construction.
    S_End->setChecked(true);
    S_End->setEnabled(false);
    connect(S_Start, &QAction::triggered, this, &TFrmMain::S_StartClick);
    connect(S_End, &QAction::triggered, this, &TFrmMain::S_EndClick);

    QToolBar* counters = ribbonGroup(dxRibbon1Tab2, "dxBarManager1Bar5", QStringLiteral("实时监控记录信息"));
    auto* edits = new QWidget(counters);
    auto* grid = new QGridLayout(edits);
    grid->setContentsMargins(4, 2, 4, 2);
    // The window passed as owner is only the first parent; adding the fields to the grid moves
    // them under `edits`. Row and pair column follow the caption: E_IN at 0, 1 lands in the first
    // row, with its label in grid column 2 and its field in column 3.
    E_Start = counterEdit(grid, this, "E_Start", QStringLiteral("开始时间"), 0, 0);
    E_End = counterEdit(grid, this, "E_End", QStringLiteral("结束时间"), 1, 0);
    E_UserCount = counterEdit(grid, this, "E_UserCount", QStringLiteral("员工总数"), 2, 0);
    E_IN = counterEdit(grid, this, "E_IN", QStringLiteral("签到次数"), 0, 1);
    E_Out = counterEdit(grid, this, "E_Out", QStringLiteral("签退次数"), 1, 1);
    E_Other = counterEdit(grid, this, "E_Other", QStringLiteral("其它状态次数"), 2, 1);
    counters->addWidget(edits);
    // Connected only after the pages were added: the first addTab makes its page current and emits
    // currentChanged, and the handler would then run before buildViews has made the views.
    connect(dxRibbon1, &QTabWidget::currentChanged, this, &TFrmMain::dxRibbon1TabChanged);
    buildRibbonUsers();
    buildRibbonUsb();
}

// Builds from the inside out: first the tree, the list and the four views, then the splitters that
// hold them, and last the central widget, which puts the ribbon made by buildRibbon on top.
void TFrmMain::buildViews() {
    // The terminal groups: "all" and the five groups.
    cxTreeView2 = new QTreeWidget(this);
    cxTreeView2->setObjectName(QStringLiteral("cxTreeView2"));
    cxTreeView2->setHeaderHidden(true);
    cxTreeView2->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxTreeView2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* all = new QTreeWidgetItem(cxTreeView2, {QStringLiteral("所有组")});
    // The groups are children of the "all" item, in order from 1 to 5, so the child at index 0 is
    // group 1.
    for (int g = 1; g <= 5; ++g)
        new QTreeWidgetItem(all, {QStringLiteral("第%1组").arg(g)});
    cxTreeView2->expandAll();
    connect(cxTreeView2, &QTreeWidget::itemClicked, this, [this] { cxTreeView2Click(); });

    cxListView1 = new TTerminalList(this);
    connect(cxListView1, &QAbstractItemView::clicked, this, &TFrmMain::cxListView1Click);
    connect(cxListView1, &QAbstractItemView::doubleClicked, this, &TFrmMain::cxListView1DblClick);
    // The menu is created later, in buildPopupMenu; the lambda reads the pointer only when the
    // user asks for the menu. dxPopupMenu1Popup runs first, so the menu opens with whatever that
    // step has set.
    connect(cxListView1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        dxPopupMenu1Popup();
        // An item view reports the position in the coordinates of its viewport, so the mapping
        // must go through the viewport; mapping from the list itself would be off by its frame and
        // header.
        dxPopupMenu1->popup(cxListView1->viewport()->mapToGlobal(at));
    });

    // The four views of which the ribbon's tab shows one.
    views_ = new QStackedWidget(this);
    cx_info = new QPlainTextEdit(this);
    cx_info->setObjectName(QStringLiteral("cx_info"));
    cx_info->setReadOnly(true);
    cx_info->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Past this number of lines the memo drops its oldest ones, which bounds its memory during
    // long runs.
    cx_info->setMaximumBlockCount(kMemoLines);
    cxGrid1 = new QWidget(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1DBTableView1 = new QTableView(cxGrid1);
    cxGrid1DBTableView1->setObjectName(QStringLiteral("cxGrid1DBTableView1"));
    auto* gridLayout = new QVBoxLayout(cxGrid1);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->addWidget(cxGrid1DBTableView1);
    // Works on the data module's table when the module exists, else on the global one, so the
    // window can be built without a data module.
    memRecord_ = new MemTableModel<MemRecordRow>(DM ? DM->MemRecord : MemRecord, this);
    // The proxy stands between the table and the view: rows are added and cleared through
    // memRecord_, while column numbers used on the view are those of the proxy.
    cxGrid1DBTableView1->setModel(
        new GridColumns(QStringLiteral("cxGrid1DBTableView1"),
                        {{QStringLiteral("Ucode"), QStringLiteral("编号")},
                         {QStringLiteral("Uname"), QStringLiteral("姓名")},
                         {QStringLiteral("Udept"), QStringLiteral("部门")},
                         {QStringLiteral("Uduty"), QStringLiteral("职务")},
                         {QStringLiteral("Udate"), QStringLiteral("日期/时间")},
                         {QStringLiteral("UStatusChar"), QStringLiteral("状态")},
                         {QStringLiteral("UStatusText"), QStringLiteral("状态名称")},
                         {QStringLiteral("UAttFlagName"), QStringLiteral("验证方式")},
                         {QStringLiteral("UWorktype"), QStringLiteral("工作代码")},
                         {QStringLiteral("Sensorid"), QStringLiteral("机器编号")},
                         {QStringLiteral("SensorNumber"), QStringLiteral("机器序列号")},
                         {QStringLiteral("SensorName"), QStringLiteral("机器名称")}},
                        memRecord_, this));
    cxGrid1DBTableView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGrid1DBTableView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid1DBTableView1->verticalHeader()->hide();
    cxGrid1DBTableView1->horizontalHeader()->setStretchLastSection(true);
    // Column 4 is counted from zero among the shown columns, so it is the fifth. It is the date
    // and time column as long as the table keeps its fields in the order listed above. The model
    // must be set first, since before that the view has no columns to size.
    platform::FitColumnTo(cxGrid1DBTableView1, 4, platform::MomentSample);
    Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    // The layout attaches itself to Panel2 and belongs to it, and is in place before
    // buildStaffPage runs.
    new QVBoxLayout(Panel2);
    buildStaffPage();
    cxGrid3 = new QWidget(this);
    cxGrid3->setObjectName(QStringLiteral("cxGrid3"));
    new QVBoxLayout(cxGrid3);
    // Called here and not with the other ribbon parts, because at this point cxGrid3 and its
    // layout exist as well as the ribbon pages.
    buildRibbonRecords();
    // The cast gives the braced list one element type, which the loop needs. The first widget
    // added becomes the current one, so the memo is what shows until showView picks another.
    for (QWidget* view : {static_cast<QWidget*>(cx_info), cxGrid1, Panel2, cxGrid3})
        views_->addWidget(view);

    cxSplitter1 = new QSplitter(Qt::Vertical, this);
    cxSplitter1->setObjectName(QStringLiteral("cxSplitter1"));
    cxSplitter1->addWidget(cxListView1);
    cxSplitter1->addWidget(views_);
    // Extra height is shared 2 to 3: of 500 more pixels the list gets 200 and the views 300.
    cxSplitter1->setStretchFactor(0, 2);
    cxSplitter1->setStretchFactor(1, 3);
    auto* body = new QSplitter(Qt::Horizontal, this);
    body->addWidget(cxTreeView2);
    body->addWidget(cxSplitter1);
    // Only the right side stretches, so the group tree keeps its width when the window grows.
    body->setStretchFactor(1, 1);
    // The sizes act as proportions: the splitter scales them to its real width, giving the tree
    // about 15 percent at the start.
    body->setSizes({150, 850});

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(dxRibbon1);
    layout->addWidget(body, 1);
    setCentralWidget(central);
}

void TFrmMain::buildStatusBar() {
    SB_ = statusBar();
    SB_->setObjectName(QStringLiteral("SB_"));
    statusPanel0_ = new QLabel(this);
    statusPanel0_->setObjectName(QStringLiteral("SB_Panel0"));
    statusPanel0_->setMinimumWidth(300);
    // Takes the free width on the left. The progress bar and the Stop panel are added as permanent
    // widgets, which stay at the right and are not covered by temporary messages.
    SB_->addWidget(statusPanel0_, 1);
    PB_ = new QProgressBar(this);
    PB_->setObjectName(QStringLiteral("PB_"));
    PB_->setMaximumWidth(260);
    PB_->setTextVisible(false);
    SB_->addPermanentWidget(PB_);
    Panel3 = new QFrame(this);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3->setAutoFillBackground(true);
    auto* panelLayout = new QHBoxLayout(Panel3);
    panelLayout->setContentsMargins(2, 0, 2, 0);
    SP_Stop = new QToolButton(Panel3);
    SP_Stop->setObjectName(QStringLiteral("SP_Stop"));
    SP_Stop->setText(QStringLiteral("停止"));
    SP_Stop->setAutoRaise(true);
    // Nothing runs yet that could be stopped; SetBusyFlag and SetStopEnabled change this later.
    SP_Stop->setEnabled(false);
    panelLayout->addWidget(SP_Stop);
    SB_->addPermanentWidget(Panel3);
    connect(SP_Stop, &QToolButton::clicked, this, &TFrmMain::SP_StopClick);
    // Needs PB_, so it comes after the bar is made; progressPosition_ and progressMaximum_ are
    // both still 0.
    showProgress();
}

void TFrmMain::buildPopupMenu() {
    dxPopupMenu1 = new QMenu(this);
    dxPopupMenu1->setObjectName(QStringLiteral("dxPopupMenu1"));
    S_All = namedAction(this, "S_All", QStringLiteral("全选"));
    S_Other = namedAction(this, "S_Other", QStringLiteral("反选"));
    S_OpenDoor = namedAction(this, "S_OpenDoor", QStringLiteral("软件开门"));
    S_ClearMG = namedAction(this, "S_ClearMG", QStringLiteral("清除管理员"));
    dxPopupMenu1->addAction(S_All);
    dxPopupMenu1->addAction(S_Other);
    dxPopupMenu1->addSeparator();
    dxPopupMenu1->addAction(S_OpenDoor);
    dxPopupMenu1->addAction(S_ClearMG);
    connect(S_All, &QAction::triggered, this, &TFrmMain::S_AllClick);
    connect(S_Other, &QAction::triggered, this, &TFrmMain::S_OtherClick);
    connect(S_OpenDoor, &QAction::triggered, this, &TFrmMain::S_OpenDoorClick);
    connect(S_ClearMG, &QAction::triggered, this, &TFrmMain::S_ClearMGClick);
    // Runs last, when the menu exists and already holds its first four commands.
    buildPopupTerminalTools();
}

// InitCodeTables is not filled here, so it stays empty unless another part plugs it. The lambdas
// for loading and scheduling call the window's methods of the same names, not the seams, so they
// do not call themselves.
void TFrmMain::plugSeams() {
    seams.LoadTerminalList = [this](QString* error) { return LoadTerminalList(error); };
    seams.ScheduleAutoDownload = [this](QString* error) { return ScheduleAutoDownload(error); };
    // The port is read when the step runs, so a setting loaded after construction counts. It is
    // narrowed to 16 bits and must therefore lie between 0 and 65535.
    seams.ActivateServer = [this] { return server_->Start(static_cast<quint16>(Settings.NETPort)); };
    // The real-time grid is emptied first, so the window opens without old punches. Only
    // FormShowUsers can fail here, and its result and error text become those of the whole step.
    seams.FormShowSteps = [this](QString* error) {
        memRecord_->clear();
        ApplyDeviceType(*this);
        return FormShowUsers(error);
    };
    // Goes through the handler of the "off" button, so closing the window stops the monitor the
    // same way as a click.
    seams.StopMonitor = [this] { S_EndClick(); };
    seams.CloseServer = [this] { server_->Stop(); };
}

// Timers and server stop while the window is still whole, so no tick or connection can reach
// half-destroyed members. Afterwards server_ is destroyed with the members, before the base class
// deletes the child widgets, so the terminal list it refers to outlives it.
TFrmMain::~TFrmMain() {
    Timer1->stop();
    Timer3->stop();
    server_->Stop();
}

// The view must be one of the four that buildViews added to views_; the stack does not switch to
// any other widget.
void TFrmMain::showView(QWidget* view) {
    views_->setCurrentWidget(view);
}

} // namespace polldesk
