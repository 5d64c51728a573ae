// A grid model over a paged query with captions of its own, its columns named for the language texts.
#pragma once

#include "PagedQuery.h"

#include <QStringList>

class QTableView;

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

// Makes Ctrl+End in `view`, a grid over `model`, reach the last row also while the model still
// counts its rows in the background: the grid goes to the last row counted so far at once and, when
// the count lands, on to the true last row, unless the user has gone to another row meanwhile. The
// window answers all the while.
void FollowEndWhileCounting(QTableView* view, tallydb::PagedQueryModel* model);

// The number of rows `model` holds, with "+" while it still counts them.
QString CountText(const tallydb::PagedQueryModel& model);

} // namespace polldesk
