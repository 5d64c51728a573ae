// Reads a SELECT a page at a time behind a count query, so grids over millions of rows stay small.
#pragma once

#include "RowKeys.h"

#include <QAbstractTableModel>
#include <QFutureWatcher>
#include <QSqlRecord>
#include <QTimer>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <utility>
#include <vector>

class QSqlQuery;

namespace tallydb {

// What a status bar shows while a grid's new order is read.
inline const QString kSortingText = QStringLiteral("排序中…");

// The result of a SELECT read a page at a time, so that a grid over millions of rows holds only the
// rows it shows. The row count comes from a count query; the rows from pages of the statement
// ordered and cut with LIMIT/OFFSET; sorting runs the statement again with another ORDER BY.
// With the count in the background, a result with a row key and more rows than counted at once is
// instead read in its order once (the count comes with it), in a worker on a copy of the
// connection, into the list of its keys; a page is then read by its keys, so a screen far down
// costs what the first one costs, and after a new order the grid keeps its rows in the former one
// until the new list is ready.
// What the model shows is read when asked for: rows written by others after the opening may show;
// a row deleted since its key was read shows empty.
class PagedQueryModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using Params = std::vector<std::pair<QString, QVariant>>;
    static constexpr int kPageRows = 256;
    static constexpr size_t kPagesKept = 16;
    // With the count in the background, as many rows as this are counted before the opening returns.
    static constexpr int kCountedAtOnce = 20000;
    // Rows counted in the background join the model this many at a time, a slice per turn of the
    // event loop: a view's header keeps an item for every row, and millions made at once would
    // stop the window for a noticeable time.
    static constexpr int kRowsPerTurn = 131072;

    explicit PagedQueryModel(QObject* parent = nullptr);
    ~PagedQueryModel() override;

    // Counting millions of rows takes seconds. With this on, the opening counts up to
    // `countedAtOnce` rows and, when there are more, shows those at once while another connection
    // counts the rest; the rows then follow (rowsInserted, `rowsPerTurn` a turn) and `counted` is
    // sent once all of them are in. Off (the default),
    // the opening counts every row, for the callers that take the row count as the whole result.
    void setBackgroundCount(bool on, int countedAtOnce = kCountedAtOnce, int rowsPerTurn = kRowsPerTurn);
    // True from an opening with more rows than counted at once until every row counted has joined.
    bool counting() const { return counting_; }
    // `column`, an integer column of the statement whose value tells its rows apart (for example a
    // table's `Logid`), lets a large result counted in the background be sorted once into a list
    // of keys (see the class). Set before the opening; empty reads every page with LIMIT/OFFSET.
    void setRowKey(const QString& column) { rowKey_ = column; }
    // True while a new order is being read in the background; the rows keep the former order.
    bool sorting() const { return sorting_; }

    // Runs `statement` (named parameters, optionally ending in ORDER BY) on the connection: its
    // count and its columns. The order set by `setOrder` stays, or `orderBy` replaces it. False with
    // the database's message when it fails; the model then keeps the rows, the count and the order
    // it had. A connection the server closed is opened again first.
    bool openQuery(const QString& connection, const QString& statement, const Params& params,
                   QString* error = nullptr, const QString* orderBy = nullptr);
    void closeQuery();
    bool isActive() const { return active_; }

    // The order the rows are read in: `orderBy` (an ORDER BY list over the statement's columns)
    // first, then the statement's own order; empty gives back the statement's own order. A wrong
    // list is refused at once, as is one the database refuses on the first rows. A result sorted
    // into keys goes on showing the former order until the new one is read (sortingChanged); a new
    // order cancels the reading of the former one; one the database refuses then is dropped, the
    // former order stays and `failed` tells why.
    bool setOrder(const QString& orderBy, QString* error = nullptr);
    QString order() const;
    // The order set by setOrder alone (without the statement's own).
    QString chosenOrder() const { return order_; }

    // The statement's columns, and a row of them (empty beyond the last row).
    QSqlRecord record() const { return fields_; }
    QSqlRecord record(int row) const;
    QVariant value(int row, int column) const;

    // Reads every row forward only, in the order shown or in the statement's own, on a worker thread
    // (ReadRows: the caller's WaitingForRows runs while the database works); `perRow` sees each row
    // and stops the reading by giving false. False when stopped or when the database fails (`error`
    // says why; it stays empty for a stop).
    enum class RowOrder { Shown, Statement };
    bool forEachRow(const std::function<bool(const QSqlRecord&)>& perRow, QString* error = nullptr,
                    RowOrder rowOrder = RowOrder::Shown) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // The statement without a final top-level ORDER BY, and that clause's list (empty when none).
    static std::pair<QString, QString> SplitOrderBy(const QString& statement);

signals:
    // The background count has landed: rowCount() is now the whole result.
    void counted();
    // A new order started (true) or landed or failed (false) being read in the background.
    void sortingChanged(bool sorting);
    // The database failed where no caller hears it: a new order's reading in the background, or the
    // reading of the rows a grid shows (then once, until a page is read again). The rows shown stay.
    void failed(const QString& error);

private:
    void countInBackground(const QString& countSql);
    void stopCounting();
    qint64 countHere(const QString& countSql) const;
    void landCount(qint64 n);
    void growTo(int total);
    void growSlice();
    void stopGrowing();
    QString keyOrder() const;
    void readKeys();
    void keysRead(const std::shared_ptr<const RowKeyList>& keys, const QString& by, const QString& userOrder,
                  const QString& error);
    void reorder(const std::shared_ptr<const RowKeyList>& keys, const QString& by);
    void stopReadingKeys(bool endsSorting = true);
    void endSorting();
    bool readPage(int index, std::vector<QSqlRecord>* rows, QString* error) const;
    bool prepare(QSqlQuery& q, const QString& sql, QString* error) const;
    QString orderedStatement() const;
    const std::vector<QSqlRecord>* page(int index) const;

    QString connection_;
    QString body_;
    QString baseOrder_;
    QString order_;
    Params params_;
    QSqlRecord fields_;
    int count_ = 0;  // the rows shown
    int target_ = 0; // the rows shown once every counted one has joined
    QTimer grow_;    // the next slice of counted rows
    bool active_ = false;
    bool background_ = false;
    int countedAtOnce_ = kCountedAtOnce;
    int rowsPerTurn_ = kRowsPerTurn;
    bool counting_ = false;
    std::unique_ptr<QFutureWatcher<qint64>> countWatcher_;
    QString rowKey_;
    int keyColumn_ = -1; // of the open result; -1 when it is read by LIMIT/OFFSET
    bool sorting_ = false;
    // The keys of the rows shown, in the order `shownOrder_`; null until they are read.
    std::shared_ptr<const RowKeyList> keys_;
    QString shownOrder_;
    QString shownUserOrder_; // the order_ that `shownOrder_` came from
    std::shared_ptr<RowKeyRead> keyRead_;
    std::unique_ptr<QFutureWatcher<std::shared_ptr<const RowKeyList>>> keyWatcher_;
    mutable std::map<int, std::vector<QSqlRecord>> pages_;
    mutable std::list<int> recent_; // most recently used page first
    mutable bool pageFailed_ = false;
};

// Makes a model that shows the rows of another one by one (a grid's columns over a data set)
// follow a new order of its source's rows: the source's layout change passes on, and the model's own
// current cell and selection go with their rows. The model hands over its two protected functions.
class RowOrderRelay : public QObject {
public:
    using Persistent = std::function<QModelIndexList()>;
    using Change = std::function<void(const QModelIndexList& from, const QModelIndexList& to)>;
    RowOrderRelay(QAbstractItemModel* source, QAbstractItemModel* model, Persistent persistent,
                  Change change);

private:
    QAbstractItemModel* model_;
    QModelIndexList held_;                    // the model's own, before the change
    QList<QPersistentModelIndex> sourceRows_; // the source's row of each
};

} // namespace tallydb
