/*
 * Exports a grid as the user sees it and switches its columns from menu entries. ExportGrid
 * settles the path first, then collects the content and passes it to the writer for the chosen
 * format.
 */
#include "GridTools.h"

#include "Dialogs.h"
#include "GridExport.h"
#include "MessageBox.h"
#include "OfficeLang.h"
#include "OfficeSettings.h"

#include <QAction>
#include <QFileInfo>
#include <QHeaderView>
#include <QTableView>

namespace rotaworks {

namespace {

// Puts the format's suffix in place of a different one: "a.b.txt" becomes "a.b.xlsx", and "list"
// becomes "list.txt". The comparison respects case, so "list.TXT" becomes "list.txt".
QString withSuffix(const QString& path, const QString& suffix) {
    const QFileInfo info(path);
    if (info.suffix() == suffix) return path;
    // QFileInfo gives "." as the path of a bare file name too; without this test such a name would
    // gain a "./" in front.
    const QString dir = info.path() == QLatin1String(".") && !path.startsWith(QLatin1String("./"))
                            ? QString()
                            : info.path() + QLatin1Char('/');
    const QString base = info.suffix().isEmpty() ? info.fileName() : info.completeBaseName();
    return dir + base + QLatin1Char('.') + suffix;
}

} // namespace

bool ExportGrid(QTableView* grid, QWidget* parent) {
    if (!grid || !grid->model()) return false;
    const QString res = QStringLiteral("Resource");
    const QString filter =
        GetLangText(res, QStringLiteral("SaveDialogOutFilter"),
                    QStringLiteral("文本文档 (*.txt)|*.txt|Microsoft Excel 文件 (*.xlsx)|*.xlsx"));
    int index = 1;
    QString path = GetSaveFileName(parent, filter, &index);
    if (path.isEmpty()) return false;
    // The format follows the position in the filter, so a translated filter must keep text first
    // and the spreadsheet second.
    const bool spreadsheet = index == 2;
    // The suffix is settled before the existence test, so the question concerns the file that will
    // really be written.
    path = withSuffix(path, spreadsheet ? QStringLiteral("xlsx") : QStringLiteral("txt"));
    if (QFileInfo::exists(path)) {
        const QString ask =
            GetLangText(res, QStringLiteral("FileExist"),
                        QStringLiteral("此文件夹中已包含一个名为\" %s \"的文件,\\r\\n是否替换现有文件?"));
        if (!platform::ConfirmBox(MainSettings.MsgCaption2, FillText(ask, {QFileInfo(path).fileName()}),
                                  parent))
            return false;
    }
    std::vector<int> columns;
    const QHeaderView* header = grid->horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        // Walking the visual positions keeps the order of dragged columns: if logical column 2 was
        // moved to the front, the list starts with 2.
        const int logical = header->logicalIndex(visual);
        if (!header->isSectionHidden(logical)) columns.push_back(logical);
    }
    const GridContent content = GridContentOf(*grid->model(), columns);
    QString error;
    const bool ok = spreadsheet ? WriteGridXlsx(content, path, &error) : WriteGridText(content, path, &error);
    if (!ok) {
        platform::ErrorBox(MainSettings.MsgCaption1, error, parent);
        return false;
    }
    platform::InfoBox(
        MainSettings.MsgCaption1,
        FillText(GetLangText(res, QStringLiteral("OutFile"), QStringLiteral("记录已成功导出到“ %s ”")),
                 {path}),
        parent);
    return true;
}

void ToggleColumn(QAction* item, QTableView* grid, int column) {
    if (!item || !grid) return;
    item->setCheckable(true);
    item->setChecked(!item->isChecked());
    // The column follows the new check mark and not its own former state, so the two agree
    // afterwards even if they differed before.
    grid->setColumnHidden(column, !item->isChecked());
}

} // namespace rotaworks
