#pragma once

#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace rotaworks {

class TDM;

// The record import: the punches of a record text file appended to the stored ones, every line
// that cannot be taken listed; one run per opening.
class TFrmInRecord : public QDialog {
    Q_OBJECT
public:
    explicit TFrmInRecord(TDM& dm, QWidget* parent = nullptr);

    void SpeedButton1Click();
    void S_OKClick();

    int LinesRead() const { return read_; }
    int Imported() const { return imported_; }

    QGroupBox* GroupBox1;
    QLabel* Label1;
    QLineEdit* Flname;
    QPushButton* SpeedButton1;
    QLabel* Label2;
    QPlainTextEdit* Infoview;
    QPushButton* S_OK;
    QPushButton* S_Exit;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void addLine(const QString& text);

    TDM& dm_;
    bool shown_ = false;
    int read_ = 0;
    int imported_ = 0;
};

} // namespace rotaworks
