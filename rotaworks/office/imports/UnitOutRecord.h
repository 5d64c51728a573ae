// The record export window: punches of a range of days written to a text file or spreadsheet.
#pragma once

#include "database/DataSet.h"

#include <QDialog>

class QDateEdit;
class QGroupBox;
class QLabel;
class QPushButton;

namespace rotaworks {

class TDM;
class TFieldGrid;

// The record export: the punches of a range of days, read from the view `考勤记录`, written to a
// text file or a spreadsheet; the dialog closes after a successful export.
class TFrmOutRecord : public QDialog {
    Q_OBJECT
public:
    explicit TFrmOutRecord(TDM& dm, QWidget* parent = nullptr);

    void SpeedButton1Click();

    QGroupBox* GroupBox1;
    QLabel* Label1;
    QDateEdit* S_date;
    QLabel* Label2;
    QDateEdit* E_Date;
    QPushButton* SpeedButton1;
    TFieldGrid* DB_Record;
    TDataSet Query;

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool shown_ = false;
};

} // namespace rotaworks
