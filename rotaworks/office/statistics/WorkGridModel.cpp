// A grid's view of an in-memory work table with named columns, a filter and row colours.
#include "statistics/WorkGridModel.h"

#include "run/ViewMemory.h"
#include "tables/CompactText.h"
#include "tables/DecimalRound.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPromise>
#include <QThreadPool>
#include <QTimer>
#include <algorithm>

namespace rotaworks {

TWorkGridModel::TWorkGridModel(QObject* parent) : QAbstractTableModel(parent) {}

void TWorkGridModel::setSource(RowCount count, Value value) {
    count_ = std::move(count);
    value_ = std::move(value);
    refresh();
}

void TWorkGridModel::setColumns(std::vector<WorkGridColumn> columns) {
    beginResetModel();
    columns_ = std::move(columns);
    endResetModel();
}

int TWorkGridModel::columnNamed(const QString& name) const {
    for (size_t i = 0; i < columns_.size(); ++i)
        if (columns_[i].name.compare(name, Qt::CaseInsensitive) == 0) return int(i);
    return -1;
}

void TWorkGridModel::setCaption(int column, const QString& caption) {
    if (column < 0 || size_t(column) >= columns_.size()) return;
    columns_[size_t(column)].caption = caption;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

void TWorkGridModel::setFilter(Filter filter) {
    filter_ = std::move(filter);
    refresh();
}

// A value of a sort column as the sort needs it: a large grid's sort takes a value of every row, and
// a value here takes sixteen bytes where a QVariant of a QString takes some ninety.
// The grids compare texts without regard to case and anything else by its number; a text against a
// number compares the number's text.
class TWorkGridModel::SortValue {
public:
    explicit SortValue(const QVariant& value) : type_(value.typeId()) {
        switch (type_) {
        case QMetaType::UnknownType:
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::Double:
            cell_.number = value.toDouble();
            break;
        default:
            type_ = QMetaType::QString;
            cell_.text = CompactText(value.toString());
        }
    }

    static int compare(const SortValue& x, const SortValue& y) {
        if (x.isText() && y.isText())
            return CompactText::compare(x.cell_.text, y.cell_.text, Qt::CaseInsensitive);
        if (x.isText() || y.isText()) return x.text().compare(y.text(), Qt::CaseInsensitive);
        const double a = x.cell_.number;
        const double b = y.cell_.number;
        return a < b ? -1 : (b < a ? 1 : 0);
    }

private:
    bool isText() const { return type_ == QMetaType::QString; }
    QString text() const {
        switch (type_) {
        case QMetaType::QString:
            return cell_.text;
        case QMetaType::Bool:
            return QVariant(cell_.number != 0).toString();
        case QMetaType::Int:
            return QVariant(int(cell_.number)).toString();
        case QMetaType::Double:
            return QVariant(cell_.number).toString();
        default:
            return {};
        }
    }

    int type_;
    // The text of a text, the number of anything else.
    union Cell {
        Cell() : number(0) {}
        CompactText text;
        double number;
    } cell_;
};

// How long the values of a sort are taken at one turn of the event loop at most.
constexpr qint64 kTurnMs = 20;

struct TWorkGridModel::SortTaking {
    std::vector<int> rows;
    std::vector<SortKey> keys;
    std::vector<std::vector<SortValue>> values; // per key, in the positions of `rows`
    size_t taken = 0;
};

void TWorkGridModel::dropSort() {
    sortTaking_.reset();
    sortWatcher_.reset();
}

void TWorkGridModel::refresh() {
    beginResetModel();
    dropSort();
    shown_ = {};
    const int n = count_ ? count_() : 0;
    for (int i = 0; i < n; ++i)
        if (!filter_ || filter_(i)) shown_.push_back(i);
    // A large table keeps its rows in table order until the worker's order lands, as after a click.
    const bool later = sortable() && int(shown_.size()) >= sortedAtOnce_;
    if (!later) applySort();
    endResetModel();
    if (later) startSort();
}

namespace {

// `rows` ordered by the columns of `keys`, the first deciding, as the grids order a column: texts
// without regard to case, numbers by value; rows of equal values keep their order. `values` holds
// one list per key, with a value per row in the same positions as `rows`.
template <class Value>
std::vector<int> sortedRows(const std::vector<int>& rows, const std::vector<std::vector<Value>>& values,
                            const std::vector<TWorkGridModel::SortKey>& keys) {
    std::vector<int> at(rows.size());
    for (size_t i = 0; i < at.size(); ++i)
        at[i] = int(i);
    std::stable_sort(at.begin(), at.end(), [&](int a, int b) {
        for (size_t k = 0; k < keys.size(); ++k) {
            const int c = Value::compare(values[k][size_t(a)], values[k][size_t(b)]);
            if (c != 0) return keys[k].order == Qt::AscendingOrder ? c < 0 : c > 0;
        }
        return false;
    });
    std::vector<int> sorted;
    sorted.reserve(rows.size());
    for (const int i : at)
        sorted.push_back(rows[size_t(i)]);
    return sorted;
}

} // namespace

void TWorkGridModel::sort(int column, Qt::SortOrder order) {
    // A click with Ctrl held adds its column to the order, or turns one already in it.
    const bool adding = multiSort_ && (QGuiApplication::keyboardModifiers() & Qt::ControlModifier);
    const auto known = std::find_if(sortKeys_.begin(), sortKeys_.end(),
                                    [column](const SortKey& k) { return k.column == column; });
    if (!adding)
        sortKeys_ = {{column, order}};
    else if (known != sortKeys_.end())
        known->order = order;
    else
        sortKeys_.push_back({column, order});
    if (int(shown_.size()) < sortedAtOnce_ || !sortable()) {
        beginResetModel();
        dropSort();
        applySort();
        endResetModel();
        return;
    }
    startSort();
}

bool TWorkGridModel::sortable() const {
    if (sortKeys_.empty() || !value_) return false;
    for (const SortKey& k : sortKeys_)
        if (k.column < 0 || size_t(k.column) >= columns_.size()) return false;
    return true;
}

void TWorkGridModel::startSort() {
    dropSort();
    sortTaking_ = std::make_shared<SortTaking>();
    sortTaking_->rows = shown_;
    sortTaking_->keys = sortKeys_;
    sortTaking_->values.resize(sortKeys_.size());
    for (std::vector<SortValue>& v : sortTaking_->values)
        v.reserve(shown_.size());
    takeSortValues();
}

void TWorkGridModel::takeSortValues() {
    // The values are taken here, where the table is, a part at a turn; the worker sorts its own
    // copies, and its order lands only if nothing changed the rows meanwhile (a refresh or another
    // click drops it).
    SortTaking& taking = *sortTaking_;
    const int tableRows = count_ ? count_() : 0;
    const size_t end = std::min(taking.rows.size(), taking.taken + size_t(valuesPerTurn_));
    // A loaded machine stretches a part: the window answers after 20 ms of taking at the latest.
    QElapsedTimer turn;
    turn.start();
    for (size_t n = 0; taking.taken < end; ++taking.taken, ++n) {
        if (n > 0 && n % 1024 == 0 && turn.hasExpired(kTurnMs)) break;
        // A table changed without a refresh yet: this sort is dropped by that refresh.
        const int row = taking.rows[taking.taken];
        for (size_t k = 0; k < taking.keys.size(); ++k)
            taking.values[k].emplace_back(row < tableRows ? value_(row, taking.keys[k].column) : QVariant());
    }
    if (taking.taken < taking.rows.size()) {
        QTimer::singleShot(0, this, [this, part = std::weak_ptr<SortTaking>(sortTaking_)] {
            if (const auto still = part.lock(); still && still == sortTaking_) takeSortValues();
        });
        return;
    }
    auto promise = std::make_shared<QPromise<std::vector<int>>>();
    sortWatcher_ = std::make_unique<QFutureWatcher<std::vector<int>>>();
    connect(sortWatcher_.get(), &QFutureWatcherBase::finished, this, [this] {
        std::vector<int> sorted = sortWatcher_->future().takeResult();
        sortWatcher_.release()->deleteLater();
        beginResetModel();
        shown_ = std::move(sorted);
        endResetModel();
    });
    sortWatcher_->setFuture(promise->future());
    promise->start();
    QThreadPool::globalInstance()->start([promise, taken = std::move(sortTaking_)]() mutable {
        promise->addResult(sortedRows(taken->rows, taken->values, taken->keys));
        promise->finish();
        // The values of a large table are tens of megabytes, freed here: the heap gives them back.
        taken.reset();
        GiveFreedHeapBack();
    });
}

std::vector<std::vector<TWorkGridModel::SortValue>> TWorkGridModel::sortValues() const {
    std::vector<std::vector<SortValue>> values(sortKeys_.size());
    for (size_t k = 0; k < sortKeys_.size(); ++k) {
        values[k].reserve(shown_.size());
        for (const int row : shown_)
            values[k].emplace_back(value_(row, sortKeys_[k].column));
    }
    return values;
}

void TWorkGridModel::applySort() {
    if (!sortable()) return;
    shown_ = sortedRows(shown_, sortValues(), sortKeys_);
}

int TWorkGridModel::tableRow(int modelRow) const {
    return modelRow >= 0 && size_t(modelRow) < shown_.size() ? shown_[size_t(modelRow)] : -1;
}

int TWorkGridModel::modelRow(int tableRow) const {
    for (size_t i = 0; i < shown_.size(); ++i)
        if (shown_[i] == tableRow) return int(i);
    return -1;
}

std::vector<int> TWorkGridModel::filteredTableRows() const {
    std::vector<int> rows = shown_;
    std::sort(rows.begin(), rows.end());
    return rows;
}

int TWorkGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(shown_.size());
}

int TWorkGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(columns_.size());
}

QVariant TWorkGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !value_) return {};
    const int row = tableRow(index.row());
    if (row < 0) return {};
    switch (role) {
    case Qt::DisplayRole:
        return GridText(value_(row, index.column()));
    case Qt::EditRole:
        return value_(row, index.column());
    case Qt::BackgroundRole:
        if (background_) {
            const QColor c = background_(row, index.column());
            if (c.isValid()) return c;
        }
        return {};
    default:
        return {};
    }
}

QVariant TWorkGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || size_t(section) >= columns_.size()) return {};
    if (role == Qt::DisplayRole) return columns_[size_t(section)].caption;
    if (role == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
    return {};
}

void TWorkGridDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    const QVariant value = index.data(Qt::EditRole);
    if (value.typeId() != QMetaType::Bool) return;
    option->features |= QStyleOptionViewItem::HasCheckIndicator;
    option->checkState = value.toBool() ? Qt::Checked : Qt::Unchecked;
    option->text.clear();
}

QString GridText(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double: {
        QString s = FormatFixed(value.toDouble(), 2);
        while (s.contains(QLatin1Char('.')) && s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.'))) s.chop(1);
        return s == QLatin1String("-0") ? QStringLiteral("0") : s;
    }
    default:
        return value.toString();
    }
}

} // namespace rotaworks
