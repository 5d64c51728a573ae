// Adds one time table to chosen days of the temporary-shift grid.
#include "schedules/Unitappadd.h"
#include "DialogParts.h"

#include <QEvent>
#include <QLayout>
#include <QListWidget>
#include <algorithm>

namespace rotaworks {

TFrmappadd::TFrmappadd(TDM& dm, TSlotGrid* grid, QWidget* parent)
    : TSlotTimeDialog(dm, grid, QStringLiteral("Frmappadd"), QStringLiteral("增加临时排班的时间段"), parent) {
    platform::FixSize(this, QSize(520, 360));
    // Two columns of days, each half the list wide: the days run down the first, then the second.
    CB_List->setFlow(QListView::TopToBottom);
    CB_List->setWrapping(true);
    CB_List->viewport()->installEventFilter(this);
}

void TFrmappadd::showEvent(QShowEvent* event) {
    TSlotTimeDialog::showEvent(event);
    // Each column holds the widest day label, weekday included, in the font just applied; the
    // dialog grows where the list needs it.
    CB_List->setMinimumWidth(2 * CB_List->sizeHintForColumn(0) + 2 * CB_List->frameWidth());
    layout()->activate();
}

bool TFrmappadd::eventFilter(QObject* watched, QEvent* event) {
    if (watched == CB_List->viewport() && event->type() == QEvent::Resize) {
        const int rowHeight = std::max(CB_List->sizeHintForRow(0), CB_List->fontMetrics().height());
        CB_List->setGridSize(QSize(CB_List->viewport()->width() / 2, rowHeight));
    }
    return TSlotTimeDialog::eventFilter(watched, event);
}

} // namespace rotaworks
