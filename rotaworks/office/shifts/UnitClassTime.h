// Puts a time table on chosen days of the cycle grid of the shift page.
#pragma once

#include "shifts/SlotTimeDialog.h"

namespace rotaworks {

// Puts the time table chosen in its list on chosen days of the cycle grid of the shift page; the
// change reaches the database when the shift is saved.
class TFrmClassTime : public TSlotTimeDialog {
    Q_OBJECT
public:
    // `grid` is the cycle grid of the shift page as laid out at that moment.
    TFrmClassTime(TDM& dm, TSlotGrid* grid, QWidget* parent = nullptr);
};

} // namespace rotaworks
