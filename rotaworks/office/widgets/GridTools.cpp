// The export save dialog, column choice and other helpers the office grids share.
#include "widgets/GridTools.h"

#include "ProgressThrottle.h"
#include "RowFeed.h"
#include "database/DataSet.h"
#include "widgets/Dialogs.h"
#include "widgets/FieldGrid.h"
#include "widgets/OfficeBoxes.h"
#include "widgets/UnitProcess.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QTableView>

namespace rotaworks {

namespace {

// Settles the name to write: a different last extension is replaced, a missing one added. With
// "txt", "plan" gives "plan.txt" and "a.b.csv" gives "a.b.txt", since only the part after the last
// dot goes. The comparison minds case, so "plan.TXT" becomes "plan.txt".
QString withSuffix(const QString& path, const QString& suffix) {
    const QFileInfo info(path);
    if (info.suffix() == suffix) return path;
    // QFileInfo gives "." as the path of a bare file name; the name then stays bare unless "./"
    // was typed.
    const QString dir = info.path() == QLatin1String(".") && !path.startsWith(QLatin1String("./"))
                            ? QString()
                            : info.path() + QLatin1Char('/');
    const QString base = info.suffix().isEmpty() ? info.fileName() : info.completeBaseName();
    return dir + base + QLatin1Char('.') + suffix;
}

// The model's column numbers in the order they stand on screen. With three columns, the last
// dragged to the front and column 0 hidden, the result is {2, 1}.
std::vector<int> visibleColumns(const QTableView& grid) {
    std::vector<int> columns;
    const QHeaderView* header = grid.horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!header->isSectionHidden(logical)) columns.push_back(logical);
    }
    return columns;
}

} // namespace

// Gives an empty path when the dialog is cancelled or replacing a file is declined; `index` comes
// back as the chosen filter, counted from 1.
QString AskExportFile(QWidget* parent, const QString& filter, const QStringList& suffixes, int* index) {
    *index = 1;
    QString path = GetSaveFileName(parent, filter, index);
    if (path.isEmpty()) return {};
    // Filter 2 takes suffixes[1]; an index outside the list falls back to the first suffix.
    path = withSuffix(path, suffixes.value(*index - 1, suffixes.value(0)));
    // Asked only once the suffix is settled, because that may name another file than the one
    // picked.
    if (QFileInfo::exists(path)) {
        const QString ask =
            ResText(QStringLiteral("FileExist"),
                    QStringLiteral("此文件夹中已包含一个名为\" %s \"的文件,\\r\\n是否替换现有文件?"));
        if (!ConfirmText(FillText(ask, {QFileInfo(path).fileName()}), parent)) return {};
    }
    return path;
}

// The returned reader keeps a plain pointer to the data set or the model, which must outlive it.
GridRows GridRowsOf(const QTableView& grid) {
    const std::vector<int> columns = visibleColumns(grid);
    const auto* fieldGrid = qobject_cast<const TFieldGrid*>(&grid);
    if (!fieldGrid || !fieldGrid->dataSet()) return GridRowsOf(*grid.model(), columns);
    // The grid's cells would read the query a page at a time; the export reads it once, forward.
    GridRows rows;
    const TDataSet* set = fieldGrid->dataSet();
    const QStringList fields = fieldGrid->columns()->fields();
    QStringList chosen;
    // Captions and fields are gathered in one pass, so each value of a row stands under its own
    // caption.
    for (const int c : columns) {
        rows.captions << grid.model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        chosen << fields.value(c);
    }
    rows.count = set->rowCount();
    rows.read = [set, chosen](const GridRows::PerRow& perRow, QString* error) {
        return set->forEachRow(chosen, perRow, error);
    };
    return rows;
}

// Runs `write` on the calling thread and returns only when it ends; the window lives through
// callbacks that process events. A stop makes the progress callback give false, which the grid
// writers report as a failure with an empty `error`.
bool RunWithProgress(QWidget* parent, int count,
                     const std::function<bool(const ExportProgress&, QString* error)>& write,
                     QString* error) {
    TFrmProcess window(parent);
    window.setWindowTitle(ResText(QStringLiteral("ExportCaption"), QStringLiteral("数据导出")));
    window.N_Process->setText(
        ResText(QStringLiteral("ExportProcess"), QStringLiteral("正在导出数据，请稍等……")));
    // A range of 0 to 0 would turn the bar into a busy indicator, so an empty grid gets a maximum
    // of 1.
    window.G_Process->setRange(0, std::max(count, 1));
    window.G_Process->setValue(0);
    window.G_Process->show();
    window.setStoppable(true);
    window.show();
    // Paints at once, as no event loop runs before the writing begins.
    window.repaint();
    platform::ProgressThrottle throttle;
    QApplication::setOverrideCursor(Qt::BusyCursor);
    // While the database sorts or reads, the window answers and Stop is seen.
    const tallydb::WaitingForRows waiting([&window] {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        return !window.stopped();
    });
    const bool ok = write(
        [&](int written) {
            if (throttle.due()) {
                // More rows than were counted leave the bar full, as QProgressBar ignores a value
                // beyond its maximum.
                window.G_Process->setValue(std::min(written, window.G_Process->maximum()));
                QApplication::processEvents();
            }
            // Checked after each row, though a click on Stop is noticed only when events are
            // processed.
            return !window.stopped();
        },
        error);
    QApplication::restoreOverrideCursor();
    return ok;
}

bool WriteRowsWithProgress(QWidget* parent, const GridRows& rows, const QString& path, bool spreadsheet,
                           QString* error, int* sheets) {
    // A text export leaves this at 1; the spreadsheet writer sets its own number.
    if (sheets) *sheets = 1;
    return RunWithProgress(
        parent, rows.count,
        [&](const ExportProgress& progress, QString* e) {
            return spreadsheet ? WriteGridXlsx(rows, path, progress, e, sheets)
                               : WriteGridText(rows, path, progress, e);
        },
        error);
}

QString ExportFilter() {
    // The order matters: ExportGrid pairs the first entry with "txt" and takes the second for a
    // spreadsheet.
    return QStringLiteral("文本文档 (*.txt)|*.txt|Microsoft Excel 文件 (*.xlsx)|*.xlsx");
}

bool ExportGrid(QTableView* grid, QWidget* parent) {
    return ExportGrid(grid, parent, ResText(QStringLiteral("SaveDialogOutFilter"), ExportFilter()));
}

// False covers a missing model, a cancelled export and a failed one; only a failure with a reason
// shows a message.
bool ExportGrid(QTableView* grid, QWidget* parent, const QString& filter) {
    if (!grid || !grid->model()) return false;
    int index = 1;
    const QString path =
        AskExportFile(parent, filter, {QStringLiteral("txt"), QStringLiteral("xlsx")}, &index);
    if (path.isEmpty()) return false;
    QString error;
    int sheets = 1;
    const bool ok = WriteRowsWithProgress(parent, GridRowsOf(*grid), path, index == 2, &error, &sheets);
    if (!ok) {
        // An empty reason means the user stopped the export, which needs no message.
        if (!error.isEmpty()) DatabaseErrorBox(error, parent);
        return false;
    }
    ExportDoneBox(path, parent, sheets);
    return true;
}

void ExportDoneBox(const QString& path, QWidget* parent, int sheets) {
    QString done =
        FillText(ResText(QStringLiteral("OutFile"), QStringLiteral("记录已成功导出到“ %s ”")), {path});
    // More rows than a sheet holds went on in further sheets.
    if (sheets > 1)
        done += QLatin1Char('\n') +
                FillText(ResText(QStringLiteral("OutFileSheets"), QStringLiteral("记录分在 %s 个工作表中。")),
                         {QString::number(sheets)});
    InformationBox(done, parent);
}

// The item's check mark stands for a visible column: a checked item becomes unchecked and the
// column hides. `column` is the model's number, so dragging columns doesn't change which one is
// meant.
void ToggleColumn(QAction* item, QTableView* grid, int column) {
    if (!item || !grid) return;
    item->setCheckable(true);
    item->setChecked(!item->isChecked());
    grid->setColumnHidden(column, !item->isChecked());
}

} // namespace rotaworks
