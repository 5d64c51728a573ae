// The employee import window: employees added or updated from a text file or a spreadsheet.
#pragma once

#include "imports/ImportDialogParts.h"

#include <QDialog>

namespace rotaworks {

class TDM;
class TEmployeeImport;

// The employee import: employees added or updated from a text file or a spreadsheet, each placed
// in the department its file names; every line or row that cannot be stored is listed. One run per
// opening.
class TFrmInUser : public QDialog, public ImportDialogParts {
    Q_OBJECT
public:
    explicit TFrmInUser(TDM& dm, QWidget* parent = nullptr);

    void SpeedButton1Click();
    void S_OKClick();

    int RecordsRead() const { return read_; }
    int Imported() const { return imported_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool importText(TEmployeeImport& import, QString* error);
    bool importSheet(TEmployeeImport& import, QString* error);
    void setProgress(const QString& text);
    void finish();

    TDM& dm_;
    bool shown_ = false;
    int filterIndex_ = 1; // the open dialog's filter decides how the file is read
    int read_ = 0;
    int imported_ = 0;
};

} // namespace rotaworks
