// Record search and export: the punches of a date range in the record grid, written to a text, CSV
// or spreadsheet file.
#include "main/UnitMain.h"

#include "Clock.h"
#include "DateText.h"
#include "DialogParts.h"
#include "MessageBox.h"
#include "ProgressThrottle.h"
#include "RowFeed.h"
#include "app/CommandRun.h"
#include "app/CoreHost.h"
#include "app/Globals.h"
#include "app/LangText.h"
#include "widgets/CheckListButton.h"
#include "widgets/Ribbon.h"
#include "widgets/SaveDialog.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpressionValidator>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace polldesk {

namespace {

QString resource(const char* key, const QString& def) {
    return GetLangText(QStringLiteral("Resource"), QString::fromLatin1(key), def);
}

// Being a template, it returns the widget with its own type, so callers assign it without a cast.
// One logical column takes two grid columns: column 0 puts the label in 0 and the widget in 1,
// column 1 uses 2 and 3. The label is named after the widget, so E_From gets E_FromLabel.
template <typename W>
W* labelled(QGridLayout* grid, QWidget* owner, W* widget, const char* name, const QString& caption, int row,
            int column) {
    widget->setObjectName(QString::fromLatin1(name));
    auto* label = new QLabel(caption, owner);
    label->setObjectName(QString::fromLatin1(name) + QStringLiteral("Label"));
    label->setBuddy(widget);
    grid->addWidget(label, row, column * 2);
    grid->addWidget(widget, row, column * 2 + 1);
    return widget;
}

} // namespace

void TFrmMain::buildRibbonRecords() {
    QToolBar* search = ribbonGroup(dxRibbon1Tab4, "dxBarManager1Bar10", QStringLiteral("记录查询"));
    auto* dates = new QWidget(search);
    auto* dateGrid = new QGridLayout(dates);
    dateGrid->setContentsMargins(4, 2, 4, 2);
    // Read once, so both dates start on the same day even if midnight passes while the page is
    // built.
    const QDate today = platform::now().date();
    E_From =
        labelled(dateGrid, dates, new QDateEdit(today, dates), "E_From", QStringLiteral("开始日期"), 0, 0);
    E_To = labelled(dateGrid, dates, new QDateEdit(today, dates), "E_To", QStringLiteral("结束日期"), 1, 0);
    for (QDateEdit* e : {E_From, E_To}) {
        e->setCalendarPopup(true);
        e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    // The rows found, as the attendance program's record browser shows them.
    L_RecordCount = new QLabel(dates);
    L_RecordCount->setObjectName(QStringLiteral("L_RecordCount"));
    // Spans both grid columns, the label's and the editor's, below the two dates.
    dateGrid->addWidget(L_RecordCount, 2, 0, 1, 2);
    search->addWidget(dates);
    S_Search =
        largeButton(this, search, "S_Search", QStringLiteral("查询记录"), QStyle::SP_FileDialogContentsView);
    connect(S_Search, &QAction::triggered, this, &TFrmMain::S_SearchClick);

    QToolBar* output = ribbonGroup(dxRibbon1Tab4, "dxBarManager1Bar11", QStringLiteral("导出记录"));
    auto* options = new QWidget(output);
    auto* grid = new QGridLayout(options);
    grid->setContentsMargins(4, 2, 4, 2);
    E_Format = labelled(grid, options, new QComboBox(options), "E_Format", QStringLiteral("导出格式"), 0, 0);
    // The order is part of the logic: CurrentExportOptions casts the index to ExportKind, and
    // E_FormatChange takes index 0 for text. A new format must keep both in step.
    E_Format->addItems({QStringLiteral("文本文件(*.txt)"), QStringLiteral("CSV 文件(*.csv)"),
                        QStringLiteral("Excel 文件(*.xlsx)")});
    // Kept in a local of its full type because list() is called on it below; later code reaches
    // the entries through E_Field->menu().
    auto* fieldList = new TCheckListButton(options);
    E_Field = labelled(grid, options, fieldList, "E_Field", QStringLiteral("导出字段"), 1, 0);
    E_Field->setText(QStringLiteral("导出字段"));
    QMenu* fields = fieldList->list();
    fields->setObjectName(QStringLiteral("E_FieldItems"));
    // The position of a text is its bit in ExportOptions::fields. The third entry, index 2, stands
    // for 1 << 2 = 4, so reordering the list changes which field a tick exports.
    const QStringList fieldTexts{
        QStringLiteral("编号"),     QStringLiteral("姓名"),     QStringLiteral("日期/时间"),
        QStringLiteral("机器号"),   QStringLiteral("机器名称"), QStringLiteral("状态"),
        QStringLiteral("状态名称"), QStringLiteral("部门"),     QStringLiteral("职务")};
    for (int i = 0; i < fieldTexts.size(); ++i) {
        QAction* item = fields->addAction(fieldTexts[i]);
        item->setObjectName(QStringLiteral("E_FieldItem%1").arg(i));
        item->setCheckable(true);
        // The first ticks come from a default-built ExportOptions, so the default selection is
        // kept in that struct and not repeated here.
        item->setChecked(ExportOptions{}.fields & (1 << i));
    }
    E_DTFormat =
        labelled(grid, options, new QComboBox(options), "E_DTFormat", QStringLiteral("日期格式"), 2, 0);
    // Editable, so a user may type a pattern that is not in the list; CurrentExportOptions passes
    // the text on as it stands.
    E_DTFormat->setEditable(true);
    E_DTFormat->addItems({QStringLiteral("yyyy-mm-dd hh:mm:ss"), QStringLiteral("yyyy-m-d hh:mm:ss"),
                          QStringLiteral("yy-mm-dd hh:mm:ss"), QStringLiteral("yyyymmddhhmmss")});
    E_ULength = labelled(grid, options, new QLineEdit(QStringLiteral("6"), options), "E_ULength",
                         QStringLiteral("人员编号位数"), 0, 1);
    // Lets through nothing, one digit or two. An empty box is thus valid input, and uLength can
    // reach the export as an empty string.
    E_ULength->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,2}")), E_ULength));
    E_ULength->setMaxLength(2);
    E_Space = labelled(grid, options, new QComboBox(options), "E_Space", QStringLiteral("间隔符号"), 1, 1);
    // The last two entries are words, not the characters themselves. CurrentExportOptions hands
    // over "Tab" or "Space" literally, so the code that uses the separator has to translate them.
    // Index 5, chosen below, is Tab.
    E_Space->addItems({QStringLiteral(","), QStringLiteral(";"), QStringLiteral("_"), QStringLiteral("/"),
                       QStringLiteral("-"), QStringLiteral("Tab"), QStringLiteral("Space")});
    E_Space->setCurrentIndex(5);
    E_SLength = labelled(grid, options, new QLineEdit(QStringLiteral("1"), options), "E_SLength",
                         QStringLiteral("间隔符号位数"), 2, 1);
    E_SLength->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]?")), E_SLength));
    E_SLength->setMaxLength(1);
    output->addWidget(options);
    S_Export = largeButton(this, output, "S_Export", QStringLiteral("导出记录"), QStyle::SP_DialogSaveButton);
    // Nothing can be exported before a search has found rows; S_SearchClick sets the state anew
    // each time.
    S_Export->setEnabled(false);
    connect(S_Export, &QAction::triggered, this, &TFrmMain::S_ExportClick);
    // Connected last on purpose. Filling an empty combo box already changes its index, and
    // E_FormatChange uses E_Space and E_SLength, which did not exist when E_Format was filled. The
    // starting format is text, for which both stay enabled.
    connect(E_Format, &QComboBox::currentIndexChanged, this, &TFrmMain::E_FormatChange);

    // The grid: read-only, rows selectable, sorted by the user id; the stored verification mode is
    // hidden behind its text.
    cxGrid3DBTableView1 = new QTableView(cxGrid3);
    cxGrid3DBTableView1->setObjectName(QStringLiteral("cxGrid3DBTableView1"));
    recordGrid_ = new RecordGridModel(this);
    // The model has to be set before the column calls below, because the header has no sections
    // without it and hiding column 11 would have no effect.
    cxGrid3DBTableView1->setModel(recordGrid_);
    cxGrid3DBTableView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGrid3DBTableView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid3DBTableView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    cxGrid3DBTableView1->setSortingEnabled(true);
    cxGrid3DBTableView1->sortByColumn(0, Qt::AscendingOrder);
    cxGrid3DBTableView1->verticalHeader()->hide();
    cxGrid3DBTableView1->horizontalHeader()->setSectionsMovable(false);
    cxGrid3DBTableView1->horizontalHeader()->setStretchLastSection(true);
    cxGrid3DBTableView1->setColumnHidden(11, true);
    platform::FitColumnTo(cxGrid3DBTableView1, 2, platform::MomentSample);
    cxGrid3->layout()->setContentsMargins(0, 0, 0, 0);
    cxGrid3->layout()->addWidget(cxGrid3DBTableView1);
    FollowEndWhileCounting(cxGrid3DBTableView1, recordGrid_);
    const auto showCount = [this] {
        L_RecordCount->setText(QStringLiteral("符合条件的记录数：") + CountText(*recordGrid_));
    };
    // Called once by hand, since no signal has come yet and the label would stay empty until the
    // first search.
    showCount();
    connect(recordGrid_, &QAbstractItemModel::modelReset, this, showCount);
    connect(recordGrid_, &QAbstractItemModel::rowsInserted, this, showCount);
    connect(recordGrid_, &QAbstractItemModel::rowsRemoved, this, showCount);
    // The count can be reported apart from any change of rows, so the label listens to this signal
    // as well as to the three row signals.
    connect(recordGrid_, &tallydb::PagedQueryModel::counted, this, showCount);
    // Shows failures the model reports by signal; an error returned directly by search() is shown
    // in S_SearchClick.
    connect(recordGrid_, &tallydb::PagedQueryModel::failed, this,
            [this](const QString& error) { platform::ErrorBox(InfoCaption, error, this); });
    // While a header click's order is read the grid keeps the former one, and the status says so;
    // then the status shows again what it showed before, unless something else has been shown since.
    connect(recordGrid_, &tallydb::PagedQueryModel::sortingChanged, this,
            [this, before = std::make_shared<QString>()](bool sorting) {
                // The former text sits behind a shared pointer because it must survive from the
                // call with true to the call with false, and a lambda that is not mutable may
                // change what the pointer refers to but not a captured string.
                if (sorting) {
                    *before = StatusPanelText();
                    SetStatusText(tallydb::kSortingText);
                } else if (StatusPanelText() == tallydb::kSortingText) {
                    SetStatusText(*before);
                }
            });
}

// The end date is moved on by a day so that the whole last day is included: with 31 March in E_To,
// the upper bound passed is 1 April.
void TFrmMain::S_SearchClick() {
    QString error;
    // Up to and including midnight after the last day; the grid reads the rows it shows.
    const bool ok = recordGrid_->search(Database().connectionName(), platform::DateText(E_From->date()),
                                        platform::DateText(E_To->date().addDays(1)), &error);
    // Set from the rows now in the grid, whether or not the search succeeded, and before the error
    // box, so the button is already right while that box is open.
    S_Export->setEnabled(recordGrid_->rowCount() > 0);
    if (!ok) platform::ErrorBox(InfoCaption, error, this);
}

// Separator and repeat count matter only for text. The disabled boxes keep their values, and
// CurrentExportOptions still reads them.
void TFrmMain::E_FormatChange() {
    const bool text = E_Format->currentIndex() == 0;
    E_Space->setEnabled(text);
    E_SLength->setEnabled(text);
}

ExportOptions TFrmMain::CurrentExportOptions() const {
    ExportOptions o;
    // A combo box with nothing selected has index -1, which the clamp turns into 0, the text
    // format.
    o.kind = static_cast<ExportKind>(std::clamp(E_Format->currentIndex(), 0, 2));
    // Cleared first, because a new ExportOptions already has default bits that would otherwise
    // stay set for unticked fields. Ticks on entries 0 and 2 then give 1 | 4 = 5.
    o.fields = 0;
    const QList<QAction*> items = E_Field->menu()->actions();
    for (int i = 0; i < items.size() && i < kExportFieldCount; ++i)
        if (items[i]->isChecked()) o.fields |= 1 << i;
    o.dtFormat = E_DTFormat->currentText();
    o.uLength = E_ULength->text();
    o.space = E_Space->currentText();
    o.sLength = E_SLength->text();
    return o;
}

// Returns the texts of unticked fields too, so that an index in this list still matches the bit
// number in fields.
QStringList TFrmMain::ExportFieldTexts() const {
    QStringList texts;
    for (QAction* item : E_Field->menu()->actions())
        texts << item->text();
    return texts;
}

QString TFrmMain::ExportHeaderLine() const {
    return polldesk::ExportHeaderLine(CurrentExportOptions(), ExportFieldTexts());
}

// Formats one grid row with the options as they are now, and gives an empty string for a row
// outside the grid. Reader and options are built anew on each call; a whole export goes through
// exportFile, which reads the options once.
QString TFrmMain::FormatExportLine(int row) const {
    if (row < 0 || row >= recordGrid_->rowCount()) return {};
    const RecordRowReader reader(recordGrid_->record());
    return polldesk::FormatExportLine(reader.read(recordGrid_->record(row)), CurrentExportOptions());
}

bool TFrmMain::exportFile(const QString& file, QString* error) {
    // The bar moves and Stop is looked at every row; the window is repainted at most every 50 ms.
    platform::ProgressThrottle throttle;
    const auto perRow = [this, &throttle] {
        // Counted for every row, even when no repaint is due, so the bar jumps to the true
        // position at the next one. A click on Stop is delivered inside ProcessMessages and clears
        // BusyFlag; the flag is read after that, so the click counts for this same row.
        ++progressPosition_;
        if (throttle.due()) {
            showProgress();
            ProcessMessages();
        }
        return BusyFlag;
    };
    // While the database sorts or reads, the window answers and Stop is seen.
    const tallydb::WaitingForRows waiting([this] {
        // The position does not advance here, as no row has been written. The object holding this
        // callback is a named local, so it stays alive until WriteRecordExport has returned.
        showProgress();
        ProcessMessages();
        return BusyFlag;
    });
    // Read once, since the window keeps answering during the run and a changed control must not
    // alter the layout halfway through the file. The same field mask goes to the row source and to
    // the writer, which keeps the two in agreement.
    const ExportOptions options = CurrentExportOptions();
    return WriteRecordExport(file, recordGrid_->rows(options.fields), options, ExportFieldTexts(), perRow,
                             error, &exportedSheets_);
}

// This and the next two methods do the same thing. The format comes from E_Format through
// CurrentExportOptions, not from the method called or the file name, so the matching format must
// be selected before any of them is called.
bool TFrmMain::ExportTxt(const QString& file, QString* error) {
    return exportFile(file, error);
}

bool TFrmMain::ExportCsv(const QString& file, QString* error) {
    return exportFile(file, error);
}

bool TFrmMain::ExportXls(const QString& file, QString* error) {
    return exportFile(file, error);
}

void TFrmMain::S_ExportClick() {
    const ExportOptions options = CurrentExportOptions();
    if (options.fields == 0) {
        InfoBox(MessageText("Msg82", "请选择导出的字段！"));
        // Opens the field list directly below its button, so the user can tick a field at once and
        // then start the export again.
        E_Field->menu()->popup(E_Field->mapToGlobal(QPoint(0, E_Field->height())));
        return;
    }
    // The filters have the form "text|pattern", which is not the form Qt's own file dialog takes;
    // RunSaveDialog is given them as they are.
    QString filter;
    switch (options.kind) {
    case ExportKind::Text:
        filter = resource("Savedialog1.Filter1", QStringLiteral("文本文件 (*.txt)|*.txt"));
        break;
    case ExportKind::Csv:
        filter = resource("Savedialog1.Filter2", QStringLiteral("CSV文件 (*.csv)|*.csv"));
        break;
    case ExportKind::Excel:
        filter = resource("Savedialog1.Filter3", QStringLiteral("Excel文件 (*.xlsx)|*.xlsx"));
        break;
    }
    const QString chosen = RunSaveDialog(this, filter);
    if (chosen.isEmpty()) return;
    // The extension is settled before the check for an existing file, so the question concerns the
    // name that will really be written. Answering no ends the export without offering the save
    // dialog again.
    const QString file = WithExportExtension(chosen, options.kind);
    if (QFileInfo::exists(file) &&
        !ConfirmBox(
            FillText(resource("FileExist", QStringLiteral("此文件夹中已包含一个名为\" %s \"的文件,\\r\\n"
                                                          "是否替换现有文件?")),
                     {QFileInfo(file).fileName()})))
        return;
    // One step per row, matching the single step that exportFile adds for each row written.
    SetProgress(0, recordGrid_->rowCount());
    // Must come before the export: the callbacks in exportFile return this flag as their answer
    // whether to go on, and a cleared flag looks like a press of Stop. It also enables the Stop
    // button.
    SetBusyFlag(true);
    QString error;
    bool ok = false;
    switch (options.kind) {
    case ExportKind::Text:
        ok = ExportTxt(file, &error);
        break;
    case ExportKind::Csv:
        ok = ExportCsv(file, &error);
        break;
    case ExportKind::Excel:
        ok = ExportXls(file, &error);
        break;
    }
    // Cleared after success and failure alike, and before any message box, so Stop is not left
    // enabled with nothing running.
    SetBusyFlag(false);
    // The throttle may have skipped the last rows, so the final position is painted here.
    showProgress();
    if (!ok) {
        platform::ErrorBox(InfoCaption, error, this);
        return;
    }
    QString done = FillText(resource("OutFile", QStringLiteral("记录已成功导出到“ %s ”")),
                            {QDir::toNativeSeparators(file)});
    // More rows than a sheet holds went on in further sheets.
    if (exportedSheets_ > 1)
        done += QLatin1Char('\n') +
                FillText(resource("OutFileSheets", QStringLiteral("记录分在 %s 个工作表中。")),
                         {QString::number(exportedSheets_)});
    InfoBox(done);
}

} // namespace polldesk
