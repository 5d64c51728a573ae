// Adds one time table to chosen days of the temporary-shift grid.
#pragma once

#include "shifts/SlotTimeDialog.h"

namespace rotaworks {

// Adds one time table to chosen days of the temporary-shift grid of the employee schedule window.
class TFrmappadd : public TSlotTimeDialog {
    Q_OBJECT
public:
    TFrmappadd(TDM& dm, TSlotGrid* grid, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace rotaworks
