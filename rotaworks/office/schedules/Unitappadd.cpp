// Adds one time table to chosen days of the temporary-shift grid.
#include "schedules/Unitappadd.h"
#include "DialogParts.h"

#include <QListWidget>

namespace rotaworks {

TFrmappadd::TFrmappadd(TDM& dm, TSlotGrid* grid, QWidget* parent)
    : TSlotTimeDialog(dm, grid, QStringLiteral("Frmappadd"), QStringLiteral("增加临时排班的时间段"), parent) {
    platform::FixSize(this, QSize(520, 360));
    // Two columns of days.
    CB_List->setFlow(QListView::TopToBottom);
    CB_List->setWrapping(true);
}

} // namespace rotaworks
