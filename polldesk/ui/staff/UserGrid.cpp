// The rows of the staff page's user grid with its 26 columns, some drawn from other tables.
#include "staff/UserGrid.h"

#include "app/MemTableModel.h"
#include "users/StaffData.h"
#include "widgets/GridColumns.h"

#include <QBrush>
#include <QFile>
#include <QSqlRecord>

namespace polldesk {

namespace {
// The field of each column; empty for the drawn ones.
const char* const kFields[TUserGridModel::ColumnCount] = {
    "Userid",    "Cardnum", "Name", "Sex",    "Pwd",     "MgFlag",   "Duty", "Brithday", "EmployDate",
    "Telephone", "Address", "",     "Deptid", "Groupid", "UserFlag", "",     "",         "",
    "",          "",        "",     "",       "",        "",         "",     ""};

// The order here is the column order and must match kFields: 15 fixed captions for columns 0 to
// 14, ten fingers for 15 to 24 and the password for 25, which makes 15 + 10 + 1 = 26. Column 12,
// Deptid, has an empty caption.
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
    // The finger number counts from 1 while columns count from 0: f = 1 lands on column 15
    // (FirstFingerColumn), f = 10 on column 24.
    for (int f = 1; f <= 10; ++f)
        c << QStringLiteral("指纹") + QString::number(f);
    c << QStringLiteral("密码");
    return c;
}
} // namespace

TUserGridModel::TUserGridModel(QObject* parent)
    : PagedGridModel(defaultCaptions(), QStringLiteral("cxGrid2DBTableView1Column"), parent) {}

bool TUserGridModel::Open(const QSqlDatabase& db, const QString& sql, const Params& params, QString* error) {
    const bool ok = openQuery(db.connectionName(), sql, params, error);
    const QSqlRecord fields = record();
    // Resetting to -1 on each call keeps no position from an earlier statement. Text indexes this
    // vector without a size check, so it has to hold all 26 entries before a row is asked for. A
    // field that the statement doesn't return also stays at -1 and shows as blank.
    fieldIndex_.assign(ColumnCount, -1);
    for (int c = 0; c < ColumnCount; ++c)
        if (*kFields[c]) fieldIndex_[static_cast<size_t>(c)] = fields.indexOf(QLatin1String(kFields[c]));
    return ok;
}

void TUserGridModel::SetTerminals(std::map<QString, QString> terminals) {
    terminals_ = std::move(terminals);
    // Only column 11 is repainted. Without rows the last index would be row -1, so nothing is
    // announced then.
    if (rowCount() > 0) emit dataChanged(index(0, TerminalColumn), index(rowCount() - 1, TerminalColumn));
}

QString TUserGridModel::Terminals(const QString& userId) const {
    const auto it = terminals_.find(userId);
    return it == terminals_.end() ? QString() : it->second;
}

QString TUserGridModel::Text(int row, int column) const {
    if (row < 0 || row >= rowCount() || column < 0 || column >= ColumnCount) return {};
    // Recurses once: column 0 gives the row's Userid, which is the key into terminals_.
    if (column == TerminalColumn) return Terminals(Text(row, 0));
    const int f = fieldIndex_[static_cast<size_t>(column)];
    return f < 0 ? QString() : value(row, f).toString();
}

bool TUserGridModel::ShownByDefault(int column) {
    switch (column) {
    case 4:
    case 5:
    case 12:
    case 13:
    case 14:
        return false;
    default:
        // FirstFingerColumn + 2 is 17, so fingers 15 and 16 start visible, 17 to 24 start hidden,
        // and 25 is let through by name.
        return column < FirstFingerColumn + 2 || column == PasswordColumn;
    }
}

QVariant TUserGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const int c = index.column();
    const bool finger = c >= FirstFingerColumn && c < FirstFingerColumn + 10;
    if (finger || c == PasswordColumn) {
        // Leaving early for other roles matters because the test below touches the disk for finger
        // columns.
        if (role != FlagRole && role != Qt::DecorationRole) return {};
        // Tested again at every repaint: files come and go while the grid shows.
        const bool set =
            finger ? QFile::exists(fingerprint::UserTemplatePath(Text(index.row(), 0), c - FirstFingerColumn))
                   : !Text(index.row(), 4).isEmpty();
        if (role == FlagRole) return set;
        return PresenceIcon(set);
    }
    // Only text columns get here. The colour below depends on column 5 of the row, whatever column
    // is asked for, so an administrator's whole text row turns red.
    switch (role) {
    case Qt::DisplayRole:
        return Text(index.row(), c);
    case Qt::ForegroundRole:
        // Administrators in red.
        if (Text(index.row(), 5) == QLatin1String("3")) return QBrush(Qt::red);
        return {};
    case Qt::TextAlignmentRole:
        if (c == TerminalColumn) return int(Qt::AlignLeft | Qt::AlignTop);
        return {};
    default:
        return {};
    }
}

} // namespace polldesk
