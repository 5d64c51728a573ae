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

// Adds one time table to chosen days of the temporary-shift grid of the employee schedule window.
class TFrmappadd : public QDialog {
    Q_OBJECT
public:
    TFrmappadd(TDM& dm, TSlotGrid* grid, QWidget* parent = nullptr);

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
