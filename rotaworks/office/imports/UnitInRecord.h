// The record import window: punches of a text file appended to the stored ones.
#pragma once

#include "imports/ImportDialogParts.h"

#include <QDialog>

namespace rotaworks {

class TDM;

// The record import: the punches of a record text file appended to the stored ones, every line
// that cannot be taken listed; one run per opening.
class TFrmInRecord : public QDialog, public ImportDialogParts {
    Q_OBJECT
public:
    explicit TFrmInRecord(TDM& dm, QWidget* parent = nullptr);

    void SpeedButton1Click();
    void S_OKClick();

    int LinesRead() const { return read_; }
    int Imported() const { return imported_; }

    // While a run goes on, closing the dialog (or "取消") stops it after the share in hand; what is
    // imported by then stays.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void addLine(const QString& text);

    TDM& dm_;
    bool shown_ = false;
    bool running_ = false;
    bool stopAsked_ = false;
    int read_ = 0;
    int imported_ = 0;
};

} // namespace rotaworks
