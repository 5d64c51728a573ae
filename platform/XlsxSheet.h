#pragma once

#include <QString>
#include <QVariant>
#include <vector>

namespace platform {

// How a sheet is laid out: a width for every used column (0 keeps the default) and whether every
// cell is a text cell (the text number format "@"), so that ids keep their leading zeros.
struct XlsxLayout {
    double columnWidth = 0;
    bool allText = false;
};

// Writes one worksheet (.xlsx), one row of cells per entry. Numbers stay numbers unless the layout
// makes every cell text; every other value is written as text, so a cell beginning with "=", "+",
// "-" or "@" is never taken for a formula. The file is built beside the target and moved into
// place, so a failed write leaves an existing file as it was.
bool WriteXlsxSheet(const std::vector<std::vector<QVariant>>& rows, const QString& path,
                    const XlsxLayout& layout = {}, QString* error = nullptr);

} // namespace platform
