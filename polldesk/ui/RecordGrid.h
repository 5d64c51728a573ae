#pragma once

#include "RecordExport.h"

#include <QAbstractTableModel>
#include <vector>

namespace polldesk {

// The rows of the record grid `cxGrid3`, in the query's order; its 13 columns are addressed by the
// names "cxGrid3DBTableView1Column1" .. "Column13". Column 12 holds `AttFlag` as stored, column 13
// its verification-mode text.
class RecordGridModel : public QAbstractTableModel {
public:
    explicit RecordGridModel(QObject* parent = nullptr);
    void setRows(std::vector<RecordRow> rows);
    const std::vector<RecordRow>& rows() const { return rows_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role) override;

    static constexpr int kColumns = 13;

private:
    std::vector<RecordRow> rows_;
    QStringList captions_;
};

// The verification-mode text of an `AttFlag` value: "指纹1", "卡+密码", …; empty for other values.
QString AttFlagText(const QVariant& attFlag);

} // namespace polldesk
