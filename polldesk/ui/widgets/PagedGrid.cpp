// A grid model over a paged query with captions of its own, its columns named for the language texts.
#include "widgets/PagedGrid.h"

#include "app/MemTableModel.h"

#include <QEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QTableView>

namespace polldesk {

PagedGridModel::PagedGridModel(QStringList captions, QString columnPrefix, QObject* parent)
    : PagedQueryModel(parent), captions_(std::move(captions)), columnPrefix_(std::move(columnPrefix)) {}

int PagedGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(captions_.size());
}

QVariant PagedGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= captions_.size()) return {};
    if (role == ColumnNameRole) return columnPrefix_ + QString::number(section + 1);
    if (role == Qt::DisplayRole) return captions_[section];
    return {};
}

bool PagedGridModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                                   int role) {
    if (orientation != Qt::Horizontal || section < 0 || section >= captions_.size() ||
        role != Qt::DisplayRole)
        return false;
    captions_[section] = value.toString();
    emit headerDataChanged(orientation, section, section);
    return true;
}

namespace {

// Watches the grid's key presses for Ctrl+End and its current row for a move elsewhere.
class EndFollower : public QObject {
public:
    EndFollower(QTableView* view, tallydb::PagedQueryModel* model)
        : QObject(view), view_(view), model_(model) {
        view->installEventFilter(this);
        connect(model, &tallydb::PagedQueryModel::counted, this, &EndFollower::landed);
        connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this,
                [this](const QModelIndex& now) {
                    // A count that lands as a new result leaves no current row: that is no move.
                    if (now.isValid() && now.row() != countedEnd_) following_ = false;
                });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == view_ && event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            const bool toEnd = key->key() == Qt::Key_End && (key->modifiers() & Qt::ControlModifier);
            following_ = toEnd && model_->counting();
            // The grid's own Ctrl+End goes to the last row counted so far.
            if (following_) countedEnd_ = model_->rowCount() - 1;
        }
        return false;
    }

private:
    void landed() {
        if (!following_) return;
        following_ = false;
        const QModelIndex current = view_->currentIndex();
        const int last = model_->rowCount() - 1;
        if (last < 0) return;
        const QModelIndex end = model_->index(last, current.isValid() ? current.column() : 0);
        view_->selectionModel()->setCurrentIndex(end, QItemSelectionModel::ClearAndSelect |
                                                          QItemSelectionModel::Rows);
        view_->scrollTo(end);
    }

    QTableView* view_;
    tallydb::PagedQueryModel* model_;
    bool following_ = false;
    int countedEnd_ = -1;
};

} // namespace

void FollowEndWhileCounting(QTableView* view, tallydb::PagedQueryModel* model) {
    new EndFollower(view, model);
}

QString CountText(const tallydb::PagedQueryModel& model) {
    return QString::number(model.rowCount()) + (model.counting() ? QStringLiteral("+") : QString());
}

} // namespace polldesk
