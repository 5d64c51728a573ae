// Writes one-sheet .xlsx workbooks with column widths and optional all-text cells.
#pragma once

#include <QString>
#include <QVariant>
#include <vector>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace platform {

// How a sheet is laid out: a width for every used column (0 keeps the default) and whether every
// cell is a text cell (the text number format "@"), so that ids keep their leading zeros.
struct XlsxLayout {
    double columnWidth = 0;
    bool allText = false;
};

// Writes one worksheet (.xlsx) row by row in constant memory, however many rows it gets. Numbers
// stay numbers unless the layout makes every cell text; every other value is written as text, so a
// cell beginning with "=", "+", "-" or "@" is never taken for a formula. The file is built beside
// the target and moved into place by `finish`; a writer dropped before that leaves no file and an
// existing one as it was.
class XlsxSheetWriter {
public:
    XlsxSheetWriter() = default;
    XlsxSheetWriter(const XlsxSheetWriter&) = delete;
    XlsxSheetWriter& operator=(const XlsxSheetWriter&) = delete;
    ~XlsxSheetWriter();

    // `columns`: how many columns the rows use (for the layout).
    bool open(const QString& path, int columns, const XlsxLayout& layout = {}, QString* error = nullptr);
    void addRow(const std::vector<QVariant>& row);
    bool finish(QString* error = nullptr);

private:
    void discard();
    QString path_;
    QString temp_;
    lxw_workbook* book_ = nullptr;
    lxw_worksheet* sheet_ = nullptr;
    lxw_format* text_ = nullptr;
    bool allText_ = false;
    unsigned row_ = 0;
};

} // namespace platform
