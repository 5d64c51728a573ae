// The day grid of the shift and schedule windows with up to four time tables a day.
#include "shifts/SlotGrid.h"

#include "app/OfficeLang.h"

#include <QHeaderView>

namespace rotaworks {

// Shows the days of a cycle as rows of time-table names, with the cell texts as the only store.
// LayoutCycle sets the rows and labels, ShowShift fills them from the database, and AddNameToRows
// puts one name on several days. Days then returns the contents in the form SaveShift takes.
// Throughout, grid row r is day index r - 1, because row 0 holds the headings.
TSlotGrid::TSlotGrid(QWidget* parent) : QTableWidget(1, 5, parent) {
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    horizontalHeader()->setDefaultSectionSize(100);
    verticalHeader()->setDefaultSectionSize(22);
    connect(this, &QTableWidget::currentCellChanged, this, [this](int row, int column) {
        // Qt reports -1 for row and column when there is no current cell; listeners are spared
        // that case.
        if (row >= 0 && column >= 0) emit SlotSelected(row, column);
    });
}

void TSlotGrid::WriteHeadings() {
    const QString res = QStringLiteral("Resource");
    SetCell(0, 0, GetLangText(res, QStringLiteral("Date"), QStringLiteral("日期")));
    static const char* const titles[] = {"上班时段一", "上班时段二", "上班时段三", "上班时段四"};
    for (int c = 1; c <= 4; ++c)
        SetCell(0, c,
                GetLangText(res, QStringLiteral("TimeTable%1").arg(c), QString::fromUtf8(titles[c - 1])));
}

void TSlotGrid::SetDayCount(int days) {
    // A negative count is taken as 0, so the heading row always stays.
    setRowCount(1 + std::max(days, 0));
}

QString TSlotGrid::Cell(int row, int column) const {
    // A cell that was never written has no item and reads as empty.
    const QTableWidgetItem* it = item(row, column);
    return it ? it->text() : QString();
}

void TSlotGrid::SetCell(int row, int column, const QString& text) {
    // Writes outside the grid are ignored, so rows must be created with SetDayCount before they
    // are filled.
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount()) return;
    QTableWidgetItem* it = item(row, column);
    if (!it) {
        it = new QTableWidgetItem;
        // The heading row and the label column are fixed: shaded and not selectable.
        if (row == 0 || column == 0) {
            it->setFlags(Qt::ItemIsEnabled);
            it->setBackground(palette().button());
        }
        // The table owns the item from here on; later writes find it and change only its text.
        setItem(row, column, it);
    }
    it->setText(text);
}

DaySlots TSlotGrid::Slots(int row) const {
    DaySlots day;
    for (int c = 1; c <= 4; ++c)
        day[static_cast<size_t>(c - 1)] = Cell(row, c);
    return day;
}

void TSlotGrid::SetSlots(int row, const DaySlots& day) {
    for (int c = 1; c <= 4; ++c)
        SetCell(row, c, day[static_cast<size_t>(c - 1)]);
}

// Empty days are included, since the position in the vector is the day index.
std::vector<DaySlots> TSlotGrid::Days() const {
    std::vector<DaySlots> days;
    for (int r = 1; r < rowCount(); ++r)
        days.push_back(Slots(r));
    return days;
}

void TSlotGrid::ClearSlots() {
    for (int r = 1; r < rowCount(); ++r)
        SetSlots(r, DaySlots{});
}

void TSlotGrid::ClearCurrentSlot() {
    if (currentRow() >= 1 && currentColumn() >= 1) SetCell(currentRow(), currentColumn(), QString());
}

QString TSlotGrid::CurrentName() const {
    if (currentRow() < 1 || currentColumn() < 1) return {};
    return Cell(currentRow(), currentColumn());
}

} // namespace rotaworks

#include "widgets/OfficeBoxes.h"

namespace rotaworks {

QStringList AddNameToRows(TSlotGrid* grid, const std::vector<int>& rows, const QString& name) {
    QStringList reported;
    for (int row : rows) {
        // Row 0 is the heading, and rows past the last day do not exist.
        if (row < 1 || row > grid->DayCount()) continue;
        DaySlots day = grid->Slots(row);
        switch (AddNameToSlots(day, name)) {
        case SlotAdd::Added:
            // AddNameToSlots worked on a copy, so the grid changes only through this call.
            grid->SetSlots(row, day);
            break;
        case SlotAdd::AlreadyThere:
            reported << grid->Cell(row, 0);
            break;
        case SlotAdd::Full:
            break;
        }
    }
    return reported;
}

void ReportNotAdded(const QStringList& labels, const QString& timeText, QWidget* parent) {
    if (labels.isEmpty()) return;
    const QString breaks = QStringLiteral("\r\n\r\n");
    QString text = ResText(QStringLiteral("InsertTimeErr1"), QStringLiteral("如下时间段未能加入："));
    // Each entry reads like "label:name(08:00-16:00)", with the part after the colon the same for
    // every day.
    for (const QString& label : labels)
        text += breaks + label + QStringLiteral(":") + timeText;
    text += breaks + ResText(QStringLiteral("InsertTimeErr2"),
                             QStringLiteral("可能的原因是本时间段同      \\r\\n已有的时间段重合！"));
    WarningBox(text, parent);
}

} // namespace rotaworks

namespace rotaworks {

void LayoutCycle(TSlotGrid* grid, int units, int cycles) {
    // The rows must exist before the labels are set, because SetCell ignores a row beyond the
    // grid.
    grid->SetDayCount(CycleDayCount(units, cycles));
    for (int r = 1; r < grid->rowCount(); ++r)
        grid->SetLabel(r, CycleDayLabel(units, r));
}

bool ShowShift(TSlotGrid* grid, QSqlDatabase& db, int schid, int units, int cycles, QString* error) {
    LayoutCycle(grid, units, cycles);
    grid->ClearSlots();
    // LoadShiftDays signals failure only through its text, and the caller may pass no `error`, so
    // the text is collected here first.
    QString failure;
    const std::vector<DaySlots> days = LoadShiftDays(db, schid, grid->DayCount(), &failure);
    // There is one entry per grid day even after a failed read, so the grid then shows its days
    // empty.
    for (size_t d = 0; d < days.size(); ++d)
        grid->SetSlots(static_cast<int>(d) + 1, days[d]);
    if (error) *error = failure;
    return failure.isEmpty();
}

void SetSlotHint(TSlotGrid* grid, QSqlDatabase& db, int row, int column) {
    // Headings, labels and the -1 of a missing current cell are treated like an empty slot and
    // clear the hint.
    const QString name = row >= 1 && column >= 1 ? grid->Cell(row, column) : QString();
    if (name.isEmpty()) {
        grid->setToolTip(QString());
        return;
    }
    bool found = false;
    const QString hint = TimeTableHint(db, name, &found);
    if (found) grid->setToolTip(hint);
}

} // namespace rotaworks
