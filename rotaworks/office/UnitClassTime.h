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

// Puts the time table chosen in its list on chosen days of the cycle grid of the shift page; the
// change reaches the database when the shift is saved.
class TFrmClassTime : public QDialog {
    Q_OBJECT
public:
    // `grid` is the cycle grid of the shift page as laid out at that moment.
    TFrmClassTime(TDM& dm, TSlotGrid* grid, QWidget* parent = nullptr);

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
    void showEvent(QShowEvent* event) override;

private:
    TDM& dm_;
    TSlotGrid* grid_;
};

} // namespace rotaworks
