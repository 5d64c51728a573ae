// The record grid over V_Record, read a page at a time, with its thirteen named columns.
#include "records/RecordGrid.h"

#include "app/MemTableModel.h"
#include "app/UnitDM.h"
#include "records/RecordStore.h"

#include "ReadPlan.h"
#include "RowFeed.h"

#include <optional>

namespace polldesk {

namespace {

// The view's column of each grid column; the last one draws the verification mode from AttFlag.
const char* const kFields[RecordGridModel::kColumns] = {
    "Userid",     "Name",     "CheckTime", "CheckType", "StatusText", "Sensorid", "Clientid",
    "ClientName", "DeptName", "Duty",      "WorkType",  "AttFlag",    "AttFlag"};

} // namespace

RecordGridModel::RecordGridModel(QObject* parent)
    : PagedGridModel({QStringLiteral("编号"), QStringLiteral("姓名"), QStringLiteral("日期/时间"),
                      QStringLiteral("状态"), QStringLiteral("状态说明"), QStringLiteral("机器号"),
                      QStringLiteral("机器序列号"), QStringLiteral("机器名称"), QStringLiteral("部门"),
                      QStringLiteral("职务"), QStringLiteral("工作码"), QStringLiteral("比对方式"),
                      QStringLiteral("比对方式")},
                     QStringLiteral("cxGrid3DBTableView1Column"), parent) {
    // Years of punches: the first rows show while the rest are counted, and a large result is
    // sorted into the list of its punches' keys, so no screen waits for a deep page.
    setBackgroundCount(true);
    setRowKey(QStringLiteral("Logid"));
}

bool RecordGridModel::search(const QString& connection, const QString& from, const QString& to,
                             QString* error) {
    Params params = RecordSearchParams(from, to);
    if (!openQuery(connection, TDM::QryRecordSql, params, error)) return false;
    connection_ = connection;
    params_ = std::move(params);
    return true;
}

RecordRowSource RecordGridModel::rows(int fields) const {
    return [this, fields](const std::function<bool(const RecordRow&)>& perRow, QString* error) {
        if (!isActive()) return true;
        // Only the columns the export writes: each column read costs its conversion on every row.
        const QStringList columns = ExportColumns(fields);
        const auto [body, order] = SplitOrderBy(TDM::QryRecordSql);
        const QString statement =
            QStringLiteral("SELECT %1 FROM (%2) paged_rows ORDER BY %3")
                .arg(columns.isEmpty() ? QStringLiteral("*") : columns.join(QStringLiteral(", ")), body,
                     order);
        // Every row is read: a server sorts a wide range at once instead of reaching the rows one
        // by one through the index of the times.
        const tallydb::WholeResultReads whole;
        std::optional<RecordRowReader> reader;
        return tallydb::ReadRows(
            connection_, statement, params_,
            [&](const QSqlRecord& row) {
                if (!reader) reader.emplace(row);
                return perRow(reader->read(row));
            },
            error);
    };
}

QString AttFlagText(const QVariant& attFlag) {
    bool ok = false;
    const int flag = attFlag.toString().toInt(&ok);
    return ok ? AttFlagName(flag) : QString();
}

QVariant RecordGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.column() >= kColumns || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const QVariant v = record(index.row()).value(QString::fromLatin1(kFields[index.column()]));
    if (index.column() == kColumns - 1) return AttFlagText(v);
    return index.column() == kColumns - 2 ? v : QVariant(v.toString());
}

void RecordGridModel::sort(int column, Qt::SortOrder order) {
    if (column < 0 || column >= kColumns) {
        setOrder(QString());
        return;
    }
    setOrder(QString::fromLatin1(kFields[column]) +
             (order == Qt::DescendingOrder ? QStringLiteral(" DESC") : QString()));
}

} // namespace polldesk
