/*
 * Presents a list of record rows as a flat table whose cells cannot be edited but whose captions
 * can. The rows are replaced as a whole through setRows, and data picks the field of a row by
 * column index. The captions start with built-in texts and can be overwritten through
 * setHeaderData, while ColumnNameRole keeps answering with a fixed name, so a column can be found
 * whatever its caption says.
 */
#include "RecordGrid.h"

#include "MemTableModel.h"
#include "RecordStore.h"

namespace polldesk {

RecordGridModel::RecordGridModel(QObject* parent)
    : QAbstractTableModel(parent), captions_{QStringLiteral("编号"),       QStringLiteral("姓名"),
                                             QStringLiteral("日期/时间"),  QStringLiteral("状态"),
                                             QStringLiteral("状态说明"),   QStringLiteral("机器号"),
                                             QStringLiteral("机器序列号"), QStringLiteral("机器名称"),
                                             QStringLiteral("部门"),       QStringLiteral("职务"),
                                             QStringLiteral("工作码"),     QStringLiteral("比对方式"),
                                             QStringLiteral("比对方式")} {}

// The swap sits between the begin and end of a model reset, so attached views drop their indexes
// into the old rows before these disappear.
void RecordGridModel::setRows(std::vector<RecordRow> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

int RecordGridModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and cells of a table have no children, hence 0.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int RecordGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumns;
}

QString AttFlagText(const QVariant& attFlag) {
    bool ok = false;
    // Empty or non-numeric text fails the conversion and yields an empty string instead of the
    // name of value 0.
    const int flag = attFlag.toString().toInt(&ok);
    return ok ? AttFlagName(flag) : QString();
}

QVariant RecordGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const RecordRow& r = rows_[static_cast<size_t>(index.row())];
    switch (index.column()) {
    case 0:
        return r.Userid;
    case 1:
        return r.Name;
    case 2:
        return r.CheckTime;
    case 3:
        return r.CheckType;
    case 4:
        return r.Statustext;
    case 5:
        return r.Sensorid;
    case 6:
        return r.Clientid;
    case 7:
        return r.Clientname;
    case 8:
        return r.Deptname;
    case 9:
        return r.Duty;
    case 10:
        return r.Worktype;
    case 11:
        return r.AttFlag;
    default:
        // The last column has no field of its own: it is worked out from the same AttFlag that
        // column index 11 shows raw.
        return AttFlagText(r.AttFlag);
    }
}

QVariant RecordGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= kColumns) return {};
    if (role == ColumnNameRole)
        return QStringLiteral("cxGrid3DBTableView1Column") + QString::number(section + 1);
    if (role == Qt::DisplayRole) return captions_.value(section);
    return {};
}

bool RecordGridModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                                    int role) {
    // Only DisplayRole is accepted. Qt's base declaration defaults to EditRole, so a call through
    // it must name the role or it is refused.
    if (orientation != Qt::Horizontal || section < 0 || section >= kColumns || role != Qt::DisplayRole)
        return false;
    captions_[section] = value.toString();
    emit headerDataChanged(orientation, section, section);
    return true;
}

} // namespace polldesk
