// A grid over a data set with named columns, its layout stored per user.
#include "widgets/FieldGrid.h"

#include "DialogParts.h"
#include "PagedQuery.h"
#include "app/OfficeLang.h"
#include "database/DataSet.h"
#include "widgets/OfficeBoxes.h"

#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QStringList>
#include <algorithm>

namespace rotaworks {

TGridColumns::TGridColumns(QObject* parent) : QAbstractProxyModel(parent) {}

// The whole exchange of data set, columns and connections happens inside one model reset, so views
// drop their old indexes and read again only when everything is in place.
void TGridColumns::setSource(TDataSet* source, std::vector<GridColumn> columns) {
    beginResetModel();
    // Drops the connections of the former source. Without this, setting the same data set twice
    // would announce each reset and row change twice.
    if (sourceModel()) disconnect(sourceModel(), nullptr, this, nullptr);
    dataSet_ = source;
    columns_ = std::move(columns);
    QAbstractProxyModel::setSourceModel(source);
    // Opening or closing resets the data set; rows read after the first batch arrive as inserted
    // rows, and a grid that missed them would show only the first batch.
    connect(source, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
    connect(source, &QAbstractItemModel::modelReset, this, [this] { endResetModel(); });
    // Grid rows and data set rows have the same numbers, so the range is passed on unchanged. Each
    // begin call needs its matching end call, which the source's second signal of the pair
    // supplies.
    connect(source, &QAbstractItemModel::rowsAboutToBeInserted, this,
            [this](const QModelIndex&, int first, int last) { beginInsertRows({}, first, last); });
    connect(source, &QAbstractItemModel::rowsInserted, this, [this] { endInsertRows(); });
    connect(source, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex&, int first, int last) { beginRemoveRows({}, first, last); });
    connect(source, &QAbstractItemModel::rowsRemoved, this, [this] { endRemoveRows(); });
    // A new order of the same rows keeps the grid's current cell and selection on their rows.
    delete relay_;
    // The persistent index functions are protected in QAbstractItemModel, so the relay gets them
    // as lambdas. The former relay is deleted first because it was made for the former source.
    relay_ = new tallydb::RowOrderRelay(
        source, this, [this] { return persistentIndexList(); },
        [this](const QModelIndexList& from, const QModelIndexList& to) {
            changePersistentIndexList(from, to);
        });
    endResetModel();
}

// The signal also reaches TFieldGrid::fitColumns, so a longer caption widens its column.
void TGridColumns::setCaption(int column, const QString& caption) {
    if (column < 0 || column >= static_cast<int>(columns_.size())) return;
    columns_[static_cast<size_t>(column)].caption = caption;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

// The field is looked up by name on each call and no position is kept, so a statement that returns
// its fields in another order still fills the right columns. The result is -1 without a data set
// or for a column out of range.
int TGridColumns::sourceColumn(int column) const {
    if (!dataSet_ || column < 0 || column >= static_cast<int>(columns_.size())) return -1;
    return dataSet_->fieldIndex(columns_[static_cast<size_t>(column)].field);
}

// The table is flat, so row and column identify a cell and the index carries no pointer. A valid
// parent has no children.
QModelIndex TGridColumns::index(int row, int column, const QModelIndex& parent) const {
    if (parent.isValid() || row < 0 || row >= rowCount() || column < 0 || column >= columnCount()) return {};
    return createIndex(row, column);
}

QModelIndex TGridColumns::parent(const QModelIndex&) const {
    return {};
}

int TGridColumns::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || !dataSet_ ? 0 : dataSet_->rowCount();
}

int TGridColumns::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

// Only the column is translated; the row is the same on both sides. A column whose field the data
// set lacks maps to an invalid index.
QModelIndex TGridColumns::mapToSource(const QModelIndex& proxy) const {
    if (!proxy.isValid() || !dataSet_) return {};
    const int column = sourceColumn(proxy.column());
    return column < 0 ? QModelIndex() : dataSet_->index(proxy.row(), column);
}

// When two columns show the same field, the first one is returned. A field that no column shows
// gives an invalid index.
QModelIndex TGridColumns::mapFromSource(const QModelIndex& source) const {
    if (!source.isValid()) return {};
    for (int c = 0; c < columnCount(); ++c)
        if (sourceColumn(c) == source.column()) return index(source.row(), c);
    return {};
}

QVariant TGridColumns::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < static_cast<int>(columns_.size()))
        return columns_[static_cast<size_t>(section)].caption;
    if (orientation == Qt::Vertical && role == Qt::DisplayRole) return section + 1;
    return {};
}

Qt::ItemFlags TGridColumns::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

// The rule is given the cell's display text, read through the base class, and its answer takes the
// place of the source's own background.
QVariant TGridColumns::data(const QModelIndex& index, int role) const {
    if (role == Qt::BackgroundRole && rule_ && index.isValid())
        return rule_(index.row(), index.column(), QAbstractProxyModel::data(index).toString());
    return QAbstractProxyModel::data(index, role);
}

// Column -1 means unsorted and goes on to the data set as field -1. A real column without a field
// also resolves to -1, and the test keeps it from being taken for a request to drop the sorting.
void TGridColumns::sort(int column, Qt::SortOrder order) {
    const int field = column < 0 ? -1 : sourceColumn(column);
    if (dataSet_ && (column < 0 || field >= 0)) dataSet_->sort(field, order);
}

QStringList TGridColumns::fields() const {
    QStringList names;
    for (const GridColumn& c : columns_)
        names << c.field;
    return names;
}

TFieldGrid::TFieldGrid(QWidget* parent) : QTableView(parent), columns_(new TGridColumns(this)) {
    setModel(columns_);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Unsorted until a header is clicked: the rows stay in the order of the statement.
    horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    // Qt sorts by the header's current indicator as soon as sorting is enabled, so the indicator
    // has to be at -1 before this line.
    setSortingEnabled(true);
    // A new statement drops the sorting; the header then shows none either.
    connect(columns_, &QAbstractItemModel::modelReset, this, [this] {
        // Acts only when the data set is unsorted while the header still shows an arrow; a reset
        // that keeps the sorting keeps the arrow.
        if (dataSet_ && dataSet_->sortColumn() < 0 && horizontalHeader()->sortIndicatorSection() >= 0)
            horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    });
    verticalHeader()->setDefaultSectionSize(22);
    // The grid holds the columns its window names and no column of row numbers.
    verticalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    // New captions and new columns can both need more room, so either one fits the widths again.
    connect(columns_, &QAbstractItemModel::headerDataChanged, this, &TFieldGrid::fitColumns);
    connect(columns_, &QAbstractItemModel::modelReset, this, &TFieldGrid::fitColumns);
}

// From here on each fit also raises the grid's minimum width to hold all visible columns. Without
// this call the columns are fitted but the grid may be narrower than they are.
void TFieldGrid::showEveryColumn() {
    everyColumn_ = true;
    fitColumns();
}

// The sample text is kept per column and used again at each later fit; a second call for the same
// column replaces it.
void TFieldGrid::fitColumnTo(int column, const QString& widest) {
    widest_.insert(column, widest);
    fitColumns();
}

// The sample texts are applied first, so the loop then measures widths that already allow for
// them. Hidden columns take no part in the total.
void TFieldGrid::fitColumns() {
    for (auto it = widest_.cbegin(); it != widest_.cend(); ++it)
        platform::FitColumnTo(this, it.key(), it.value());
    QHeaderView* header = horizontalHeader();
    int columns = 0;
    for (int c = 0; c < header->count(); ++c) {
        if (header->isSectionHidden(c)) continue;
        // The stretched last section reports the width it was stretched to; its own is the default.
        const int set = c == header->count() - 1 && header->stretchLastSection()
                            ? header->defaultSectionSize()
                            : header->sectionSize(c);
        // The header's size hint is the least a column gets: a width of 100 with a hint of 130
        // becomes 130, while a width of 150 stays.
        const int width = std::max(set, header->sectionSizeHint(c));
        // Compares with the width on screen, so a last section stretched to 300 is not resized
        // when its own width is 100; only the 100 counts in the total.
        if (width > header->sectionSize(c)) header->resizeSection(c, width);
        columns += width;
    }
    if (!everyColumn_) return;
    const int rowHeader = verticalHeader()->isVisible() ? verticalHeader()->sizeHint().width() : 0;
    // Room for the vertical scroll bar is counted even while it is hidden, so its appearance does
    // not cover a column. Columns of 300, a frame of 1 and a bar of 16 give 300 + 2 + 16 = 318.
    setMinimumWidth(columns + rowHeader + 2 * frameWidth() + verticalScrollBar()->sizeHint().width());
}

// Fits again before the grid appears, since the size hints depend on the font and style in force
// by then.
void TFieldGrid::showEvent(QShowEvent* event) {
    fitColumns();
    QTableView::showEvent(event);
}

void TFieldGrid::changeEvent(QEvent* event) {
    QTableView::changeEvent(event);
    // Runs after the base class has handled the event; the caption widths depend on the font.
    if (event->type() == QEvent::FontChange) fitColumns();
}

void TFieldGrid::setDataSet(TDataSet* dataSet, std::vector<GridColumn> columns) {
    // Failures of the former data set must no longer open a box here, and setting the same one
    // again must not open two.
    disconnect(failedShown_);
    dataSet_ = dataSet;
    columns_->setSource(dataSet, std::move(columns));
    if (!dataSet) return;
    // What the database refused while the grid sorted or read its rows: the reason in the error box;
    // the rows and the header show the order they are in.
    failedShown_ = connect(dataSet, &TDataSet::failed, this, [this](const QString& error) {
        DatabaseErrorBox(error, window());
        int shown = -1;
        // Finds the grid column that shows the data set's sort field. It stays -1, no arrow, when
        // the data set is unsorted or no column shows that field.
        for (int c = 0; c < columns_->columnCount() && dataSet_; ++c)
            if (dataSet_->sortColumn() >= 0 && columns_->sourceColumn(c) == dataSet_->sortColumn()) shown = c;
        horizontalHeader()->setSortIndicator(shown, dataSet_ ? dataSet_->sortOrder() : Qt::AscendingOrder);
    });
}

void TFieldGrid::applyCaptions(const QString& section) {
    for (int c = 0; c < static_cast<int>(columns_->columns().size()); ++c) {
        const GridColumn& col = columns_->columns()[static_cast<size_t>(c)];
        // A column named "Col1" is looked up as "Col1.Caption" in the section, with its present
        // caption handed along. Each setCaption call triggers a new fit.
        columns_->setCaption(c, GetLangText(section, col.name + QStringLiteral(".Caption"), col.caption));
    }
}

void TFieldGrid::setBackgroundRule(BackgroundRule rule) {
    columns_->setBackgroundRule(std::move(rule));
    // The rule is asked while cells are painted, so a repaint is enough and the model has nothing
    // to announce.
    viewport()->update();
}

// The data set does the sorting itself, so the grid's row number is the data set's row number in
// any order.
int TFieldGrid::currentSourceRow() const {
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() : -1;
}

// The rows come in the order the selection model reports them, which need not be ascending.
std::vector<int> TFieldGrid::selectedSourceRows() const {
    std::vector<int> rows;
    if (!selectionModel()) return rows;
    for (const QModelIndex& shown : selectionModel()->selectedRows())
        rows.push_back(shown.row());
    return rows;
}

void TFieldGrid::selectSourceRow(int sourceRow) {
    // A row outside the data set, or a grid without columns, gives an invalid index, and the
    // current choice then stays.
    const QModelIndex shown = columns_->index(sourceRow, 0);
    if (!shown.isValid()) return;
    setCurrentIndex(shown);
    selectRow(shown.row());
}

// Returns 0 when there is no current row or no data set, the same as for a value that is not a
// number.
int TFieldGrid::currentKey(const QString& field) const {
    const int row = currentSourceRow();
    return row < 0 || !dataSet_ ? 0 : dataSet_->fieldValue(row, field).toInt();
}

void TFieldGrid::selectKey(const QString& field, int key) {
    if (!dataSet_ || dataSet_->rowCount() == 0) return;
    // Row 0 is the fallback, so an unknown key selects the first row. With duplicates the first
    // match wins.
    int row = 0;
    for (int r = 0; r < dataSet_->rowCount(); ++r)
        if (dataSet_->fieldValue(r, field).toInt() == key) {
            row = r;
            break;
        }
    selectSourceRow(row);
}

} // namespace rotaworks
