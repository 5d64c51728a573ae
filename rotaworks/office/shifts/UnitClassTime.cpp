// Puts a time table on chosen days of the cycle grid of the shift page.
#include "shifts/UnitClassTime.h"

#include <QListWidget>

namespace rotaworks {

TFrmClassTime::TFrmClassTime(TDM& dm, TSlotGrid* grid, QWidget* parent)
    : TSlotTimeDialog(dm, grid, QStringLiteral("FrmClassTime"), QStringLiteral("增加班次时间段"), parent) {
    CB_List->setViewMode(QListView::ListMode);
    resize(520, 360);
}

} // namespace rotaworks
