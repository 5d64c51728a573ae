// Writes .xlsx workbooks row by row, going on in further sheets when one is full.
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

// Writes a workbook (.xlsx) row by row in constant memory, however many rows it gets: a sheet that
// is full goes on in a new one, which starts with the header again. Numbers stay numbers unless the
// layout makes every cell text; every other value is written as text, so a cell beginning with "=",
// "+", "-" or "@" is never taken for a formula. The file is built beside the target and moved into
// place by `finish`; a writer dropped before that, or one whose library refused a write, leaves no
// file and an existing one as it was.
class XlsxSheetWriter {
public:
    // The rows a sheet of the format holds, the header's included.
    static constexpr unsigned kSheetRows = 1048576;

    // `rowsPerSheet`: where a sheet is full (tests take a small number).
    explicit XlsxSheetWriter(unsigned rowsPerSheet = kSheetRows);
    XlsxSheetWriter(const XlsxSheetWriter&) = delete;
    XlsxSheetWriter& operator=(const XlsxSheetWriter&) = delete;
    ~XlsxSheetWriter();

    // `columns`: how many columns the rows use (for the layout).
    bool open(const QString& path, int columns, const XlsxLayout& layout = {}, QString* error = nullptr);
    // The first row of every sheet.
    bool addHeader(const std::vector<QVariant>& row);
    // False once a write failed: the rest is not written and `finish` fails with the reason.
    bool addRow(const std::vector<QVariant>& row);
    bool finish(QString* error = nullptr);
    // How many sheets the rows took.
    int sheets() const { return sheets_; }

private:
    void discard();
    bool addSheet();
    bool writeRow(const std::vector<QVariant>& row);
    bool failed(const QString& why);
    unsigned rowsPerSheet_;
    QString path_;
    QString temp_;
    QString error_;
    lxw_workbook* book_ = nullptr;
    lxw_worksheet* sheet_ = nullptr;
    lxw_format* text_ = nullptr;
    bool allText_ = false;
    int columns_ = 0;
    double columnWidth_ = 0;
    std::vector<QVariant> header_;
    int sheets_ = 0;
    unsigned row_ = 0;
};

} // namespace platform
