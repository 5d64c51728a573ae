// The operator log viewer: lines of OPLog in a time range, newest first.
#include "admin/UnitOpLog.h"

#include "Clock.h"
#include "DialogParts.h"
#include "app/LangCaptions.h"
#include "database/DataModule.h"
#include "records/LogSearch.h"
#include "widgets/FieldGrid.h"
#include "widgets/FormParts.h"
#include "widgets/OfficeBoxes.h"
#include "widgets/SearchHeader.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QTimeEdit>
#include <QToolBar>
#include <QVBoxLayout>

namespace rotaworks {

namespace {

// Lists operator-log lines for a period and, if wanted, a single operator. The constructor binds
// the grid to the data module's QryOlog, fills the operator box and closes that query, so the
// window starts without rows. A search turns the chosen moments and operator id into a statement
// from OpLogSearch and opens it in QryOlog, from which the grid shows the result. The query
// belongs to the data module and outlives the window.
const QString kSection = QStringLiteral("FrmOpLog");

} // namespace

TFrmOpLog::TFrmOpLog(TDM& dm, QWidget* parent) : QDialog(parent), dm_(dm) {
    SetupMaximizedDialog(this, "FrmOpLog", QStringLiteral("管理员操作日志"));
    ToolBar1 = TextToolBar(this);
    S_Search = ToolAction(ToolBar1, "S_Search", QStringLiteral("开始查找"));
    S_Close = ToolAction(ToolBar1, "S_Close", QStringLiteral(" 关 闭 "));

    Label1 = NamedLabel("Label1", QStringLiteral("管理员:"), this);
    U_Code = new QComboBox(this);
    U_Code->setObjectName(QStringLiteral("U_Code"));
    platform::LimitDropDownRows(U_Code, 10);
    U_Code->setMinimumWidth(150);
    const SearchPeriod period = BuildSearchPeriod(this, "Label2", "Label3");
    GroupBox1 = period.box;
    Label2 = period.fromLabel;
    S_Date = period.startDate;
    S_Time = period.startTime;
    Label3 = period.toLabel;
    E_Date = period.endDate;
    E_Time = period.endTime;
    auto* panel = new QHBoxLayout;
    panel->addWidget(Label1);
    panel->addWidget(U_Code);
    panel->addWidget(GroupBox1);
    panel->addStretch();

    DB_Oplog = new TFieldGrid(this);
    DB_Oplog->setObjectName(QStringLiteral("DB_Oplog"));
    DB_Oplog->setSelectionMode(QAbstractItemView::SingleSelection);
    DB_Oplog->setDataSet(
        &dm_.QryOlog,
        {{QStringLiteral("DB_OplogColumn1"), QStringLiteral("序号"), QStringLiteral("Logid")},
         {QStringLiteral("DB_OplogColumn2"), QStringLiteral("姓名"), QStringLiteral("OPname")},
         {QStringLiteral("DB_OplogColumn3"), QStringLiteral("日期时间"), QStringLiteral("Optime")},
         {QStringLiteral("DB_OplogColumn4"), QStringLiteral("备注说明"), QStringLiteral("OPlog")}});
    // Index 2 is the Optime column, counted from 0; its width is fitted to a sample moment, so a
    // change in the column order has to be followed here.
    DB_Oplog->fitColumnTo(2, platform::MomentSample);
    // Alternate rows as shown: the tool-tip colour first, then aqua.
    const QColor first = palette().color(QPalette::ToolTipBase);
    // The colour is captured by value because the rule is used long after the constructor has
    // ended. Row 0 gets the tool-tip colour, row 1 aqua, row 2 the tool-tip colour again.
    DB_Oplog->setBackgroundRule([first](int row, int, const QString&) -> QVariant {
        return row % 2 == 0 ? first : QColor(0, 255, 255);
    });

    auto* top = new QVBoxLayout(this);
    top->setMenuBar(ToolBar1);
    top->addLayout(panel);
    top->addWidget(DB_Oplog, 1);

    connect(S_Search, &QAction::triggered, this, &TFrmOpLog::S_SearchClick);
    connect(S_Close, &QAction::triggered, this, &QDialog::reject);

    // FormCreate.
    const QDate today = platform::now().date();
    // Proposes the last 30 days up to today; on 31 March the period starts on 1 March.
    S_Date->setDate(today.addDays(-30));
    E_Date->setDate(today);
    // Must be the first entry, since S_SearchClick takes index 0 as the choice of all operators.
    U_Code->addItem(MainSettings.SelAll, -1);
    QSqlDatabase db = dm_.db();
    std::vector<OperatorEntry> operators;
    QString error;
    if (!OperatorList(db, &operators, &error)) DatabaseErrorBox(error, this);
    // The id travels with each name as item data, and the search later reads it from there.
    for (const OperatorEntry& op : operators)
        U_Code->addItem(op.Name, op.OPid);
    U_Code->setCurrentIndex(0);
    // The operators' names of the log lines.
    if (!dm_.QryOP.open(&error)) DatabaseErrorBox(error, this);
    // The query is shared through the data module and may still hold the rows of an earlier
    // search; closing it starts this window empty.
    dm_.QryOlog.close();
}

void TFrmOpLog::showEvent(QShowEvent* event) {
    ApplyFontSet(this);
    ApplyWindowCaption(this, kSection);
    ApplyControlCaptions(this, kSection);
    ApplyActionCaptions({S_Search, S_Close}, kSection);
    // The grid's column headings are captioned by a call of their own, under the same section.
    DB_Oplog->applyCaptions(kSection);
    QDialog::showEvent(event);
}

void TFrmOpLog::S_SearchClick() {
    const QString from = PickedMoment(S_Date, S_Time);
    const QString to = PickedMoment(E_Date, E_Time);
    // The moments are compared as text, which relies on PickedMoment writing them year first with
    // padded digits. A reversed period is ignored without a message and the present rows stay;
    // equal moments are searched.
    if (from > to) return;
    // The chosen entry's own operator: two operators never share an entry, whatever their names.
    const int opid = U_Code->currentIndex() <= 0 ? -1 : U_Code->currentData().toInt();
    const Statement s = OpLogSearch(from, to, opid);
    // A search the database refuses keeps the rows of the last one.
    QString error;
    if (!dm_.QryOlog.openInstead(s.sql, s.params, &error)) DatabaseErrorBox(error, this);
}

} // namespace rotaworks
