// The employee import window: employees added or updated from a text file or a spreadsheet.
#pragma once

#include "ProgressThrottle.h"
#include "imports/ImportDialogParts.h"

#include <QDialog>
#include <atomic>

namespace rotaworks {

class TDM;
class TEmployeeImport;
struct SheetCells;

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

    // While a run goes on, closing the dialog (or "取消") stops it after the line in hand; what is
    // imported by then stays.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool importText(TEmployeeImport& import, QString* error);
    bool importSheet(TEmployeeImport& import, QString* error);
    // Reads the spreadsheet on a thread of its own while the window answers; "取消" stops it.
    bool readSheet(SheetCells* sheet, QString* error);
    void setProgress(const QString& text);
    // Lets the window answer during a run; false when the user asked to stop.
    bool keepGoing();
    void errorExcelBox();
    void finish();

    TDM& dm_;
    bool shown_ = false;
    int filterIndex_ = 1; // the open dialog's filter decides how the file is read
    RefusedLines refused_{Infoview};
    bool running_ = false;
    bool stopAsked_ = false;
    std::atomic<bool> stopReading_{false}; // told to the spreadsheet reader's thread
    bool dateRefused_ = false;             // a date cell that is no date ended the run
    int read_ = 0;
    int imported_ = 0;
    // The window answers once a turn's time is spent, however long each employee takes to store.
    static constexpr qint64 kTurnMs = 25;
    platform::ProgressThrottle turn_{kTurnMs};
};

} // namespace rotaworks
