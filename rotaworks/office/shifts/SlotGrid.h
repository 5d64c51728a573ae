// The day grid of the shift and schedule windows with up to four time tables a day.
#pragma once

#include "shifts/ClassEdit.h"

#include <QTableWidget>
#include <vector>

namespace rotaworks {

// The day grid of the shift and schedule windows: row 0 holds the headings ("日期" and the four
// slot titles), column 0 each day's label; rows 1 on are days with up to four time-table names in
// columns 1 to 4. Cells are never edited by typing.
class TSlotGrid : public QTableWidget {
    Q_OBJECT
public:
    explicit TSlotGrid(QWidget* parent = nullptr);

    // The headings of row 0 from the language file.
    void WriteHeadings();
    // 1 + `days` rows; the cells of rows that stay keep their texts.
    void SetDayCount(int days);
    int DayCount() const { return rowCount() - 1; }
    QString Cell(int row, int column) const;
    void SetCell(int row, int column, const QString& text);
    void SetLabel(int row, const QString& label) { SetCell(row, 0, label); }

    DaySlots Slots(int row) const;
    void SetSlots(int row, const DaySlots& day);
    // Every day's day, day index 0 first.
    std::vector<DaySlots> Days() const;
    // Empties columns 1 to 4 of every day row.
    void ClearSlots();
    // Empties the current cell when it is a slot.
    void ClearCurrentSlot();
    // The time-table name in the current cell; empty when it is no slot or empty.
    QString CurrentName() const;

signals:
    // A cell was selected (as the grid's select-cell event).
    void SlotSelected(int row, int column);
};

} // namespace rotaworks

namespace rotaworks {

// Puts the time table `name` on the day rows `rows` (each into its first empty slot) and returns the
// labels of the rows that held it already; a row with four other time tables is left as it is.
QStringList AddNameToRows(TSlotGrid* grid, const std::vector<int>& rows, const QString& name);
// The warning that lists the days that held the time table already (`timeText`: its name, start and
// end); nothing when `labels` is empty.
void ReportNotAdded(const QStringList& labels, const QString& timeText, QWidget* parent);

} // namespace rotaworks

namespace rotaworks {

// Lays the grid out for a cycle of `cycles` units: its day count and the label of every day row.
// The day of the rows that stay keep their names.
void LayoutCycle(TSlotGrid* grid, int units, int cycles);
// Shows a shift: the cycle laid out, every slot emptied, then each day's time tables from the left
// in the order of their Timeid (at most four; days beyond the cycle are not shown).
bool ShowShift(TSlotGrid* grid, QSqlDatabase& db, int schid, int units, int cycles, QString* error = nullptr);
// The grid's hint for the selected cell: cleared for an empty cell, the time table's description for
// a name that one has; unchanged for a name that none has.
void SetSlotHint(TSlotGrid* grid, QSqlDatabase& db, int row, int column);

} // namespace rotaworks
