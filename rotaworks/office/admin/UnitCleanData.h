// Deletes attendance data older than a chosen cut-off date.
#pragma once

#include <QDialog>
#include <QSqlDatabase>

class QDateEdit;
class QGroupBox;
class QLabel;
class QPushButton;

namespace rotaworks {

// Deletes the attendance data older than a chosen cut-off date: punches, their change log, shift
// assignments, temporary shifts and the operator log. One run closes the dialog.
class TFrmClearData : public QDialog {
    Q_OBJECT
public:
    TFrmClearData(QSqlDatabase db, QWidget* parent = nullptr);

    void S_ClearClick();

    QGroupBox* GroupBox1;
    QLabel* Label1;
    QDateEdit* Edate;
    QPushButton* S_Clear;
    QPushButton* S_Close;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QSqlDatabase db_;
};

} // namespace rotaworks
