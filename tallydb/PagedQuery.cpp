// Reads a SELECT a page at a time behind a count query, so grids over millions of rows stay small.
#include "PagedQuery.h"

#include "Database.h"
#include "RowFeed.h"
#include "SqlDialect.h"

#include <QHash>
#include <QPromise>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <limits>

namespace tallydb {

namespace {

const QString kLimit = QStringLiteral(":paged_limit");
const QString kOffset = QStringLiteral(":paged_offset");
const QString kKeys = QStringLiteral(":paged_keys");

// The count on a connection of its own, for a worker thread; -1 when it fails.
qint64 countOnClone(const QString& connection, const QString& sql, const PagedQueryModel::Params& params) {
    const ConnectionCopy copy(connection);
    if (!copy.isOpen()) return -1;
    QSqlQuery q(copy.database());
    q.setForwardOnly(true);
    if (!q.prepare(sql)) return -1;
    BindNamed(q, sql, params);
    return q.exec() && q.next() ? q.value(0).toLongLong() : -1;
}

} // namespace

PagedQueryModel::PagedQueryModel(QObject* parent) : QAbstractTableModel(parent) {
    grow_.setSingleShot(true);
    grow_.setInterval(0);
    connect(&grow_, &QTimer::timeout, this, &PagedQueryModel::growSlice);
}

PagedQueryModel::~PagedQueryModel() {
    stopReadingKeys(false);
}

void PagedQueryModel::setBackgroundCount(bool on, int countedAtOnce, int rowsPerTurn) {
    background_ = on;
    countedAtOnce_ = std::max(1, countedAtOnce);
    rowsPerTurn_ = std::max(1, rowsPerTurn);
}

std::pair<QString, QString> PagedQueryModel::SplitOrderBy(const QString& statement) {
    static const QRegularExpression orderBy(QStringLiteral("\\border\\s+by\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    // Only an ORDER BY outside parentheses and quotes orders the whole statement.
    int depth = 0;
    QChar quote;
    qsizetype found = -1;
    qsizetype foundEnd = -1;
    for (qsizetype i = 0; i < statement.size(); ++i) {
        const QChar c = statement[i];
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            --depth;
        } else if (depth == 0 && (c == QLatin1Char('o') || c == QLatin1Char('O'))) {
            const QRegularExpressionMatch m = orderBy.match(statement, i, QRegularExpression::NormalMatch,
                                                            QRegularExpression::AnchorAtOffsetMatchOption);
            if (m.hasMatch()) {
                found = i;
                foundEnd = m.capturedEnd();
            }
        }
    }
    if (found < 0) return {statement.trimmed(), QString()};
    return {statement.left(found).trimmed(), statement.mid(foundEnd).trimmed()};
}

bool PagedQueryModel::prepare(QSqlQuery& q, const QString& sql, QString* error) const {
    q.setForwardOnly(true);
    if (!q.prepare(sql)) {
        if (error) *error = DbErrorText(q);
        return false;
    }
    BindNamed(q, sql, params_);
    return true;
}

QString PagedQueryModel::orderedStatement() const {
    // The statement as a derived table: its column names are then what the order speaks of, even
    // when tables of a join share a name.
    QString sql = QStringLiteral("SELECT * FROM (%1) paged_rows").arg(body_);
    const QString by = order();
    if (!by.isEmpty()) sql += QStringLiteral(" ORDER BY ") + by;
    return sql;
}

QString PagedQueryModel::order() const {
    if (order_.isEmpty()) return baseOrder_;
    if (baseOrder_.isEmpty()) return order_;
    return order_ + QStringLiteral(", ") + baseOrder_;
}

bool PagedQueryModel::openQuery(const QString& connection, const QString& statement, const Params& params,
                                QString* error, const QString* orderBy) {
    // The new statement is tried before the model changes: one that fails leaves the rows, the
    // count and the order shown as they were.
    const auto former = std::make_tuple(connection_, body_, baseOrder_, order_, params_);
    connection_ = connection;
    std::tie(body_, baseOrder_) = SplitOrderBy(statement);
    if (orderBy) order_ = *orderBy;
    params_.clear();
    for (const auto& [name, value] : params)
        params_.emplace_back(name.startsWith(QLatin1Char(':')) ? name : QLatin1Char(':') + name, value);

    QString why;
    QSqlDatabase db = LiveDatabase(connection_, &why);
    const QString countSql = QStringLiteral("SELECT COUNT(*) FROM (%1) paged_rows").arg(body_);
    // In the background only the first rows are counted at once; the rest when there are more.
    const bool background = background_ && SharedByConnections(db);
    int count = 0;
    QSqlRecord fields;
    bool ok = why.isEmpty();
    if (ok) {
        QSqlQuery q(db);
        ok = prepare(q,
                     background
                         ? QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 AS paged_one FROM (%1) paged_rows "
                                          "LIMIT %2) paged_first")
                               .arg(body_, kLimit)
                         : countSql,
                     &why);
        if (background) q.bindValue(kLimit, countedAtOnce_);
        ok = ok && q.exec() && q.next();
        if (ok) count = q.value(0).toInt();
        // The first page also gives the columns, even of an empty result.
        ok = ok && prepare(q, orderedStatement() + QStringLiteral(" LIMIT 0"), &why) && q.exec();
        if (ok) fields = q.record();
        if (!ok && why.isEmpty()) why = DbErrorText(q);
    }
    if (!ok) {
        std::tie(connection_, body_, baseOrder_, order_, params_) = former;
        if (error) *error = why;
        return false;
    }

    beginResetModel();
    pages_.clear();
    recent_.clear();
    stopCounting();
    stopReadingKeys();
    keys_.reset();
    keyColumn_ = -1;
    pageFailed_ = false;
    stopGrowing();
    count_ = count;
    target_ = count;
    fields_ = fields;
    active_ = true;
    if (background && count_ >= countedAtOnce_) {
        // The keys in their order count the rows as well.
        keyColumn_ = rowKey_.isEmpty() ? -1 : fields_.indexOf(rowKey_);
        shownOrder_ = keyOrder();
        shownUserOrder_ = order_;
        if (keyColumn_ >= 0) {
            counting_ = true;
            readKeys();
        } else {
            countInBackground(countSql);
        }
    }
    endResetModel();
    return true;
}

void PagedQueryModel::countInBackground(const QString& countSql) {
    counting_ = true;
    countWatcher_ = std::make_unique<QFutureWatcher<qint64>>();
    connect(countWatcher_.get(), &QFutureWatcher<qint64>::finished, this, [this, countSql] {
        qint64 n = countWatcher_->result();
        if (n < 0) n = countHere(countSql);
        landCount(n);
    });
    auto promise = std::make_shared<QPromise<qint64>>();
    countWatcher_->setFuture(promise->future());
    promise->start();
    QThreadPool::globalInstance()->start([promise, connection = connection_, countSql, params = params_] {
        promise->addResult(countOnClone(connection, countSql, params));
        promise->finish();
    });
}

qint64 PagedQueryModel::countHere(const QString& countSql) const {
    // No second connection: the count on this one, slow but whole.
    QSqlQuery q(LiveDatabase(connection_));
    return prepare(q, countSql, nullptr) && q.exec() && q.next() ? q.value(0).toLongLong() : count_;
}

void PagedQueryModel::landCount(qint64 n) {
    growTo(static_cast<int>(std::min<qint64>(n, std::numeric_limits<int>::max())));
}

void PagedQueryModel::growTo(int total) {
    // Rows written or deleted since the opening change the total either way; those gone leave at once.
    target_ = total;
    if (total < count_) {
        beginRemoveRows(QModelIndex(), total, count_ - 1);
        count_ = total;
        pages_.clear();
        recent_.clear();
        endRemoveRows();
    }
    growSlice();
}

void PagedQueryModel::growSlice() {
    if (count_ < target_) {
        const int to = count_ + std::min(rowsPerTurn_, target_ - count_);
        beginInsertRows(QModelIndex(), count_, to - 1);
        count_ = to;
        endInsertRows();
    }
    if (count_ < target_) {
        grow_.start();
    } else if (counting_) {
        counting_ = false;
        emit counted();
    }
}

void PagedQueryModel::stopGrowing() {
    grow_.stop();
    target_ = count_;
}

void PagedQueryModel::stopCounting() {
    // A count still running finishes in its thread; nobody waits for its result any more.
    countWatcher_.reset();
    counting_ = false;
}

void PagedQueryModel::closeQuery() {
    beginResetModel();
    stopCounting();
    stopGrowing();
    stopReadingKeys();
    keys_.reset();
    keyColumn_ = -1;
    active_ = false;
    count_ = 0;
    target_ = 0;
    fields_.clear();
    pages_.clear();
    recent_.clear();
    endResetModel();
}

bool PagedQueryModel::setOrder(const QString& orderBy, QString* error) {
    if (!active_) {
        order_ = orderBy;
        return true;
    }
    const QString previous = order_;
    order_ = orderBy;
    if (keyColumn_ < 0) {
        // The first page in the new order is read before the rows change: an order the database
        // refuses only when it meets a row (a cast of a text that is no number) leaves them as they were.
        std::vector<QSqlRecord> first;
        QString why;
        if (!readPage(0, &first, &why)) {
            order_ = previous;
            if (error) *error = why;
            return false;
        }
        beginResetModel();
        pages_.clear();
        recent_.clear();
        if (!first.empty()) {
            pages_[0] = std::move(first);
            recent_.push_front(0);
        }
        endResetModel();
        return true;
    }
    // A wrong expression leaves the former order in place; what fails only on a row is seen when
    // the keys are read.
    QSqlQuery probe(LiveDatabase(connection_));
    if (!prepare(probe, orderedStatement() + QStringLiteral(" LIMIT 0"), error) || !probe.exec()) {
        if (error && error->isEmpty()) *error = DbErrorText(probe);
        order_ = previous;
        return false;
    }
    if (keyOrder() == shownOrder_ && keys_) {
        // Back to the order shown: nothing to read.
        stopReadingKeys();
    } else {
        const bool wasSorting = sorting_;
        sorting_ = true;
        readKeys();
        if (!wasSorting) emit sortingChanged(true);
    }
    return true;
}

QString PagedQueryModel::keyOrder() const {
    // The key last, so rows that tie come in one order every time, and in the direction of the
    // last term, so an index on that term (which ends in the key) gives the order unsorted.
    static const QRegularExpression descending(QStringLiteral("\\bdesc\\s*$"),
                                               QRegularExpression::CaseInsensitiveOption);
    const QString by = order();
    const QString key = rowKey_ + (descending.match(by).hasMatch() ? QStringLiteral(" DESC") : QString());
    return by.isEmpty() ? key : by + QStringLiteral(", ") + key;
}

void PagedQueryModel::readKeys() {
    stopReadingKeys(false);
    const QString by = keyOrder();
    keyRead_ = RowKeyRead::start(
        connection_, QStringLiteral("SELECT %1 FROM (%2) paged_rows ORDER BY %3").arg(rowKey_, body_, by),
        params_, keys_ ? static_cast<qsizetype>(keys_->size()) : count_);
    keyWatcher_ = std::make_unique<QFutureWatcher<std::shared_ptr<const RowKeyList>>>();
    connect(keyWatcher_.get(), &QFutureWatcherBase::finished, this, [this, by, userOrder = order_] {
        const std::shared_ptr<const RowKeyList> keys = keyWatcher_->result();
        const QString why =
            keys || keyRead_->noCopy() ? QString() : DbErrorText(QSqlError(QString(), keyRead_->error()));
        // What the landing sets off may start another reading, which replaces this watcher.
        keyWatcher_.release()->deleteLater();
        keyRead_.reset();
        keysRead(keys, by, userOrder, why);
    });
    keyWatcher_->setFuture(keyRead_->future());
}

void PagedQueryModel::keysRead(const std::shared_ptr<const RowKeyList>& keys, const QString& by,
                               const QString& userOrder, const QString& error) {
    // An order the database refused is dropped; the rows stay in the one shown, and the reason is told.
    if (!keys && !error.isEmpty()) order_ = shownUserOrder_;
    if (!keys && !error.isEmpty() && keys_) {
        endSorting();
        emit failed(error);
        return;
    }
    if (!keys) {
        // No second connection, or the database failed there: from now on this result is read by
        // LIMIT/OFFSET on this connection, slow far down but whole.
        keyColumn_ = -1;
        keys_.reset();
        if (by != shownOrder_ || !error.isEmpty()) {
            beginResetModel();
            pages_.clear();
            recent_.clear();
            endResetModel();
        }
        if (counting_)
            landCount(countHere(QStringLiteral("SELECT COUNT(*) FROM (%1) paged_rows").arg(body_)));
        endSorting();
        if (!error.isEmpty()) {
            pageFailed_ = true; // the pages would tell the same
            emit failed(error);
        }
        return;
    }
    shownUserOrder_ = userOrder;
    const int total = static_cast<int>(std::min<size_t>(keys->size(), std::numeric_limits<int>::max()));
    if (keys_ && total == target_) {
        // The same rows in a new order: the current cell and the selection follow their rows.
        reorder(keys, by);
        endSorting();
        return;
    }
    const bool sameRows = !keys_ && by == shownOrder_;
    keys_ = keys;
    shownOrder_ = by;
    if (sameRows) {
        // The first keys, in the order the rows shown were read in: those rows stay where they are,
        // with the grid's current cell and selection, and the rest of the count joins them.
        growTo(total);
    } else {
        // Another order, or rows written or deleted since: the rows shown are read again. Only
        // the rows shown are reset, as a view's header remakes an item for every row it is given.
        beginResetModel();
        count_ = std::min(count_, total);
        pages_.clear();
        recent_.clear();
        endResetModel();
        growTo(total);
    }
    endSorting();
}

void PagedQueryModel::reorder(const std::shared_ptr<const RowKeyList>& keys, const QString& by) {
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    // Where each of those rows went: one pass over the new order, looking up the rows wanted.
    QHash<qint64, QList<int>> wanted; // a row's key, and the persistent indexes on it
    for (int i = 0; i < before.size(); ++i)
        if (size_t(before[i].row()) < keys_->size()) wanted[(*keys_)[size_t(before[i].row())]].append(i);
    QModelIndexList after(before.size());
    for (size_t row = 0; row < keys->size() && !wanted.isEmpty(); ++row) {
        const auto found = wanted.constFind((*keys)[row]);
        if (found == wanted.cend()) continue;
        for (const int i : *found)
            after[i] = index(int(row), before[i].column());
        wanted.erase(found);
    }
    keys_ = keys;
    shownOrder_ = by;
    pages_.clear();
    recent_.clear();
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void PagedQueryModel::endSorting() {
    if (!sorting_) return;
    sorting_ = false;
    emit sortingChanged(false);
}

void PagedQueryModel::stopReadingKeys(bool endsSorting) {
    // A reading still running is stopped; its result never lands.
    keyWatcher_.reset();
    if (keyRead_) keyRead_->cancel();
    keyRead_.reset();
    if (endsSorting) endSorting();
}

bool PagedQueryModel::readPage(int index, std::vector<QSqlRecord>* rows, QString* error) const {
    rows->clear();
    // A connection the server closed since (it restarted) is opened again here.
    QSqlDatabase db = LiveDatabase(connection_, error);
    if (error && !error->isEmpty()) return false;
    QSqlQuery q(db);
    const qint64 first = static_cast<qint64>(index) * kPageRows;
    if (!keys_) {
        // Until its keys are read a sorted result shows the order the keys will have.
        const QString by = keyColumn_ >= 0 ? shownOrder_ : order();
        QString sql = QStringLiteral("SELECT * FROM (%1) paged_rows").arg(body_);
        if (!by.isEmpty()) sql += QStringLiteral(" ORDER BY ") + by;
        if (!prepare(q, sql + QStringLiteral(" LIMIT %1 OFFSET %2").arg(kLimit, kOffset), error))
            return false;
        q.bindValue(kLimit, kPageRows);
        q.bindValue(kOffset, first);
        if (!q.exec()) {
            if (error) *error = DbErrorText(q);
            return false;
        }
        rows->reserve(kPageRows);
        while (q.next())
            rows->push_back(q.record());
        return true;
    }
    // The page's rows by their keys: a look-up of a few hundred keys, however far down. A row
    // deleted since its key was read stays empty.
    const size_t from = static_cast<size_t>(first);
    const size_t to = std::min(keys_->size(), from + kPageRows);
    if (from >= to) return true;
    QHash<qint64, size_t> at;
    at.reserve(static_cast<qsizetype>(to - from));
    QString list;
    for (size_t i = from; i < to; ++i) {
        const qint64 key = (*keys_)[i];
        at.insert(key, i - from);
        if (!list.isEmpty()) list += QLatin1Char(',');
        list += QString::number(key);
    }
    QString sql;
    if (IsServerDatabase(db)) {
        // The keys are the database's own integers, written into the statement as numbers.
        sql = QStringLiteral("SELECT * FROM (%1) paged_rows WHERE %2 IN (%3)").arg(body_, rowKey_, list);
    } else {
        // SQLite would plan a long list of keys as a scan of another index of the statement; the
        // keys as the outer loop of a join are looked up one by one by the table's own key.
        sql = QStringLiteral("SELECT paged_rows.* FROM json_each(%1) paged_keys CROSS JOIN (%2) paged_rows "
                             "ON paged_rows.%3 = paged_keys.value")
                  .arg(kKeys, body_, rowKey_);
    }
    if (!prepare(q, sql, error)) return false;
    q.bindValue(kKeys, QLatin1Char('[') + list + QLatin1Char(']'));
    if (!q.exec()) {
        if (error) *error = DbErrorText(q);
        return false;
    }
    rows->resize(to - from);
    while (q.next()) {
        const auto found = at.constFind(q.value(keyColumn_).toLongLong());
        if (found != at.constEnd()) (*rows)[*found] = q.record();
    }
    return true;
}

const std::vector<QSqlRecord>* PagedQueryModel::page(int index) const {
    const auto found = pages_.find(index);
    if (found != pages_.end()) {
        recent_.remove(index);
        recent_.push_front(index);
        return &found->second;
    }
    std::vector<QSqlRecord> rows;
    QString why;
    if (!readPage(index, &rows, &why)) {
        // Told once, after the paint that asked: a grid asks for many rows while it paints.
        if (!pageFailed_) {
            pageFailed_ = true;
            auto* self = const_cast<PagedQueryModel*>(this);
            QMetaObject::invokeMethod(
                self, [self, why] { emit self->failed(why); }, Qt::QueuedConnection);
        }
        return nullptr;
    }
    pageFailed_ = false;
    if (rows.empty()) return nullptr;
    if (recent_.size() >= kPagesKept) {
        pages_.erase(recent_.back());
        recent_.pop_back();
    }
    recent_.push_front(index);
    return &(pages_[index] = std::move(rows));
}

QSqlRecord PagedQueryModel::record(int row) const {
    if (!active_ || row < 0 || row >= count_) return {};
    const std::vector<QSqlRecord>* rows = page(row / kPageRows);
    const size_t at = static_cast<size_t>(row % kPageRows);
    return rows && at < rows->size() ? (*rows)[at] : QSqlRecord();
}

QVariant PagedQueryModel::value(int row, int column) const {
    return record(row).value(column);
}

bool PagedQueryModel::forEachRow(const std::function<bool(const QSqlRecord&)>& perRow, QString* error,
                                 RowOrder rowOrder) const {
    if (!active_) return true;
    QString sql = orderedStatement();
    if (rowOrder == RowOrder::Statement)
        sql = baseOrder_.isEmpty()
                  ? body_
                  : QStringLiteral("SELECT * FROM (%1) paged_rows ORDER BY %2").arg(body_, baseOrder_);
    // The rows come from a worker: the window answers while the database sorts, the grid repaints
    // and reads its pages, and the caller may look rows up, while this walks the result.
    return ReadRows(connection_, sql, params_, perRow, error);
}

int PagedQueryModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count_;
}

int PagedQueryModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : fields_.count();
}

QVariant PagedQueryModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
    return value(index.row(), index.column());
}

RowOrderRelay::RowOrderRelay(QAbstractItemModel* source, QAbstractItemModel* model, Persistent persistent,
                             Change change)
    : QObject(model), model_(model) {
    connect(source, &QAbstractItemModel::layoutAboutToBeChanged, this,
            [this, source, persistent](const QList<QPersistentModelIndex>&,
                                       QAbstractItemModel::LayoutChangeHint hint) {
                emit model_->layoutAboutToBeChanged({}, hint);
                held_ = persistent();
                sourceRows_.clear();
                for (const QModelIndex& index : held_)
                    sourceRows_ << QPersistentModelIndex(source->index(index.row(), 0));
            });
    connect(source, &QAbstractItemModel::layoutChanged, this,
            [this, change](const QList<QPersistentModelIndex>&, QAbstractItemModel::LayoutChangeHint hint) {
                QModelIndexList moved;
                moved.reserve(held_.size());
                for (qsizetype i = 0; i < held_.size(); ++i)
                    moved << (sourceRows_[i].isValid()
                                  ? model_->index(sourceRows_[i].row(), held_[i].column())
                                  : QModelIndex());
                change(held_, moved);
                held_.clear();
                sourceRows_.clear();
                emit model_->layoutChanged({}, hint);
            });
}

} // namespace tallydb
