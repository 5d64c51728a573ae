/*
 * Holds the user list of a query as texts and serves it to a grid together with columns that have
 * no field. Open reads the complete result before replacing the rows, and SetTerminals supplies,
 * separately, the terminal text of each user id. Text combines the two sources, while data adds
 * colours, alignment and presence marks for fingerprints and password. Columns are addressed by
 * position throughout, so the field table, the captions and the literal indexes must stay in step.
 */
#include "UserGrid.h"

#include "Database.h"
#include "GridColumns.h"
#include "MemTableModel.h"
#include "StaffData.h"

#include <QBrush>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace polldesk {

namespace {
// The field of each column; empty for the drawn ones.
const char* const kFields[TUserGridModel::ColumnCount] = {
    "Userid",    "Cardnum", "Name", "Sex",    "Pwd",     "MgFlag",   "Duty", "Brithday", "EmployDate",
    "Telephone", "Address", "",     "Deptid", "Groupid", "UserFlag", "",     "",         "",
    "",          "",        "",     "",       "",        "",         "",     ""};

// One caption per column in the order of kFields: 15 listed here, 10 for fingers and 1 for the
// password make 26. The empty one at index 12 holds the place of Deptid; leaving it out would
// shift the captions after it.
QStringList defaultCaptions() {
    QStringList c = {QStringLiteral("编号"),
                     QStringLiteral("卡号"),
                     QStringLiteral("姓名"),
                     QStringLiteral("性别"),
                     QStringLiteral("密码"),
                     QStringLiteral("验证方式"),
                     QStringLiteral("职务"),
                     QStringLiteral("出生日期"),
                     QStringLiteral("聘用日期"),
                     QStringLiteral("联系电话"),
                     QStringLiteral("联系地址"),
                     QStringLiteral("机器"),
                     QString(),
                     QStringLiteral("组号"),
                     QStringLiteral("比对方式")};
    // Finger captions count from 1: "指纹1" lands at index 15 and "指纹10" at index 24.
    for (int f = 1; f <= 10; ++f)
        c << QStringLiteral("指纹") + QString::number(f);
    c << QStringLiteral("密码");
    return c;
}
} // namespace

TUserGridModel::TUserGridModel(QObject* parent) : QAbstractTableModel(parent), captions_(defaultCaptions()) {}

// On failure the rows shown before stay untouched; `error` may be null when the caller does not
// need the message.
bool TUserGridModel::Open(const QSqlDatabase& db, const QString& sql, const QVariantList& values,
                          QString* error) {
    QSqlQuery q(db);
    bool ok = q.prepare(sql);
    platform::BindValues(q, values);
    if (ok) ok = q.exec();
    if (!ok) {
        if (error) *error = q.lastError().text();
        return false;
    }
    // -1 marks a column without a value in the result: either it has no field, or the query does
    // not select that field. Its cells become empty texts, so every row still has ColumnCount
    // entries and can be indexed without a further check.
    std::vector<int> fieldIndex(ColumnCount, -1);
    for (int c = 0; c < ColumnCount; ++c)
        if (*kFields[c]) fieldIndex[static_cast<size_t>(c)] = q.record().indexOf(QLatin1String(kFields[c]));
    std::vector<QStringList> rows;
    while (q.next()) {
        QStringList row;
        for (int c = 0; c < ColumnCount; ++c) {
            const int f = fieldIndex[static_cast<size_t>(c)];
            row << (f >= 0 ? q.value(f).toString() : QString());
        }
        rows.push_back(row);
    }
    // The reset starts only after the query has been read to its end, which keeps the time without
    // valid rows short.
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
    return true;
}

void TUserGridModel::SetTerminals(std::map<QString, QString> terminals) {
    terminals_ = std::move(terminals);
    // Only the terminal column is announced as changed. With no rows the last index would be row
    // -1, which is invalid, hence the test.
    if (!rows_.empty()) emit dataChanged(index(0, TerminalColumn), index(rowCount() - 1, TerminalColumn));
}

QString TUserGridModel::Terminals(const QString& userId) const {
    const auto it = terminals_.find(userId);
    // A user without an entry gives an empty text; `find` is used because `[]` would insert one
    // and cannot be called on a const map.
    return it == terminals_.end() ? QString() : it->second;
}

QString TUserGridModel::Text(int row, int column) const {
    if (row < 0 || row >= rowCount() || column < 0 || column >= ColumnCount) return {};
    // The terminal column has no stored value: it is looked up by column 0, the user id, so a new
    // map takes effect without reopening the query.
    if (column == TerminalColumn) return Terminals(rows_[static_cast<size_t>(row)][0]);
    return rows_[static_cast<size_t>(row)][column];
}

// Hides the raw password, MgFlag, Deptid, Groupid and UserFlag columns, and of the ten finger
// columns shows only the first two. The password column is named separately because it lies after
// the fingers.
bool TUserGridModel::ShownByDefault(int column) {
    switch (column) {
    case 4:
    case 5:
    case 12:
    case 13:
    case 14:
        return false;
    default:
        return column < FirstFingerColumn + 2 || column == PasswordColumn;
    }
}

int TUserGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int TUserGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TUserGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const QStringList& row = rows_[static_cast<size_t>(index.row())];
    const int c = index.column();
    const bool finger = c >= FirstFingerColumn && c < FirstFingerColumn + 10;
    if (finger || c == PasswordColumn) {
        // These cells carry no text: DisplayRole gets nothing, and the state is available only as
        // an icon or as a flag.
        if (role != FlagRole && role != Qt::DecorationRole) return {};
        // Tested again at every repaint: files come and go while the grid shows.
        const bool set =
            finger ? QFile::exists(UserTemplatePath(row[0], c - FirstFingerColumn)) : !row[4].isEmpty();
        // FlagRole gives the bare true or false for code that needs the state and not the picture.
        if (role == FlagRole) return set;
        return PresenceIcon(set);
    }
    switch (role) {
    case Qt::DisplayRole:
        return Text(index.row(), c);
    case Qt::ForegroundRole:
        // Administrators in red.
        if (row[5] == QLatin1String("3")) return QBrush(Qt::red);
        return {};
    case Qt::TextAlignmentRole:
        if (c == TerminalColumn) return int(Qt::AlignLeft | Qt::AlignTop);
        return {};
    default:
        return {};
    }
}

QVariant TUserGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole) return captions_[section];
    if (role == ColumnNameRole)
        return QStringLiteral("cxGrid2DBTableView1Column") + QString::number(section + 1);
    return {};
}

bool TUserGridModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                                   int role) {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount)
        return false;
    captions_[section] = value.toString();
    emit headerDataChanged(orientation, section, section);
    return true;
}

} // namespace polldesk
