// A grid model over a paged query with captions of its own, its columns named for the language texts.
#pragma once

#include "PagedQuery.h"

#include <QStringList>

namespace polldesk {

// A grid over a paged query with captions of its own: the columns are the captions', named
// `<prefix>1`, `<prefix>2`, … (ColumnNameRole) for the language texts, which replace the captions.
class PagedGridModel : public tallydb::PagedQueryModel {
public:
    PagedGridModel(QStringList captions, QString columnPrefix, QObject* parent = nullptr);

    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                       int role = Qt::EditRole) override;

private:
    QStringList captions_;
    QString columnPrefix_;
};

} // namespace polldesk
