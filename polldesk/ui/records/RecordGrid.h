// The record grid over V_Record, read a page at a time, with its thirteen named columns.
#pragma once

#include "records/RecordExport.h"
#include "widgets/PagedGrid.h"

namespace polldesk {

// The punches of the record grid `cxGrid3`, read from `V_Record` a page at a time; its 13 columns
// are addressed by the names "cxGrid3DBTableView1Column1" .. "Column13". Column 12 holds `AttFlag`
// as stored, column 13 its verification-mode text. Sorting by a column reads the rows again in
// that column's order.
class RecordGridModel : public PagedGridModel {
public:
    explicit RecordGridModel(QObject* parent = nullptr);

    // The punches from the start of `from` up to and including the midnight after `to`.
    bool search(const QString& connection, const QString& from, const QString& to, QString* error = nullptr);
    // The rows found, in the statement's order (the grid's sorting does not apply), with the columns
    // that the chosen export fields (`ExportOptions::fields`) are read from; the others stay empty.
    RecordRowSource rows(int fields) const;

    QVariant data(const QModelIndex& index, int role) const override;
    void sort(int column, Qt::SortOrder order) override;

    static constexpr int kColumns = 13;

private:
    QString connection_;
    Params params_;
};

// The verification-mode text of an `AttFlag` value: "指纹1", "卡+密码", …; empty for other values.
QString AttFlagText(const QVariant& attFlag);

} // namespace polldesk
