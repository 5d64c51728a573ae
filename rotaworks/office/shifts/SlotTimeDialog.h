// Puts the time table chosen in its list on the checked day rows of a slot grid.
#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace rotaworks {

class TDM;
class TFieldGrid;
class TSlotGrid;

// The dialog that puts the time table chosen in its list on chosen day rows of a slot grid: one
// checkable item per day row, "全选" to check them all, OK adds the time table to the checked rows.
// The shift page and the temporary-shift window each name it and lay out its day list.
class TSlotTimeDialog : public QDialog {
    Q_OBJECT
public:
    void C_selallClick();
    void S_OKClick();

    QLabel* Label1;
    TFieldGrid* DB_Time;
    QLabel* Label2;
    QListWidget* CB_List;
    QCheckBox* C_selall;
    QPushButton* S_OK;
    QPushButton* S_Exit;

protected:
    // `section` names the window and its language texts; `grid` is the slot grid as laid out now.
    TSlotTimeDialog(TDM& dm, TSlotGrid* grid, const QString& section, const QString& title, QWidget* parent);

    void showEvent(QShowEvent* event) override;

private:
    TDM& dm_;
    TSlotGrid* grid_;
    QString section_;
};

} // namespace rotaworks
