// The employee import window: employees added or updated from a text file or a spreadsheet.
#include "imports/UnitInUser.h"

#include "app/LangCaptions.h"
#include "app/OfficeGlobals.h"
#include "app/OpLog.h"
#include "database/DataModule.h"
#include "imports/EmployeeImport.h"
#include "imports/ImportDialogParts.h"
#include "imports/ImportText.h"
#include "imports/SheetRead.h"
#include "widgets/Dialogs.h"
#include "widgets/OfficeBoxes.h"

#include <QApplication>
#include <QEventLoop>
#include <QThread>

namespace rotaworks {

namespace {

// Runs an employee import as one sequence: Begin, then a loop over text lines or sheet rows, then
// Commit and the summary. filterIndex_ picks the loop; both loops share the counters, the list of
// refused lines and the stop flag. Text is read on the window's thread, while a spreadsheet is
// first read whole on a second thread and then imported on the window's. A loop returns true when
// its work is to be committed, which includes a stopped run, and false when the run has failed.
const QString kSection = QStringLiteral("FrmInUser");

QString text(const char* key, const char* def) {
    return GetLangText(kSection, QString::fromLatin1(key), QString::fromUtf8(def));
}

} // namespace

TFrmInUser::TFrmInUser(TDM& dm, QWidget* parent)
    : QDialog(parent), ImportDialogParts(BuildImportDialog(this, QStringLiteral("选择员工资料文件"),
                                                           QStringLiteral("员工记录导入异常："))),
      dm_(dm) {
    setObjectName(QStringLiteral("FrmInUser"));
    setWindowTitle(QStringLiteral("导入人员名单"));
    Infoview->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Infoview->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    resize(520, 360);
    connect(SpeedButton1, &QPushButton::clicked, this, &TFrmInUser::SpeedButton1Click);
    connect(S_OK, &QPushButton::clicked, this, &TFrmInUser::S_OKClick);
    connect(S_Exit, &QPushButton::clicked, this, &QDialog::reject);
}

void TFrmInUser::showEvent(QShowEvent* event) {
    if (!shown_) {
        shown_ = true;
        ApplyFontSet(this);
        ApplyWindowCaption(this, kSection);
        ApplyControlCaptions(this, kSection);
    }
    QDialog::showEvent(event);
}

void TFrmInUser::SpeedButton1Click() {
    int index = 1;
    const QString path = GetOpenFileName(
        this,
        ResText(QStringLiteral("OpenDialogInuserFilter"),
                QStringLiteral("文本文档 (*.txt)|*.txt|Microsoft Excel 文件 (*.xls;*.xlsx)|*.xls;*.xlsx")),
        &index);
    // A cancelled choice changes neither the path nor the filter, so the two keep belonging
    // together; the filter, not the file's extension, selects the way of reading.
    if (path.isEmpty()) return;
    Flname->setText(path);
    filterIndex_ = index;
}

void TFrmInUser::setProgress(const QString& line) {
    SetMemoLine(Infoview, 2, MemoLineText(line));
}

void TFrmInUser::reject() {
    if (running_) {
        // Two flags, because two threads look: stopAsked_ is read on the window's thread, while
        // stopReading_ is atomic for the thread that reads the spreadsheet.
        stopAsked_ = true;
        stopReading_ = true;
    } else {
        QDialog::reject();
    }
}

bool TFrmInUser::keepGoing() {
    // Handlers of this dialog, reject() among them, can run inside this call. The disabled buttons
    // and running_ keep them from starting another run or closing the window.
    QApplication::processEvents();
    return !stopAsked_;
}

bool TFrmInUser::importText(TEmployeeImport& import, QString* error) {
    ImportLineReader reader;
    reader.SetKeepGoing([this] { return keepGoing(); });
    // A stop during opening returns true, so the run ends normally with nothing read; any other
    // failure returns false with the reader's error.
    if (!reader.Open(Flname->text(), AnsiCodePage(), error)) return reader.Stopped();
    QString line;
    while (reader.Next(&line)) {
        if (turn_.due() && !keepGoing()) return true;
        ++read_;
        switch (import.ImportLine(line, reader.Undecodable(), error)) {
        case TEmployeeImport::Result::Imported:
            ++imported_;
            setProgress(line);
            break;
        case TEmployeeImport::Result::Invalid:
            refused_.Add(text("Line1", "记录有误："), line);
            break;
        case TEmployeeImport::Result::NoDate: // a text line has no date
        case TEmployeeImport::Result::Rejected:
        case TEmployeeImport::Result::TooLong:
        case TEmployeeImport::Result::OutOfScope:
            refused_.Add(text("Line2", "更新有误:"), line);
            break;
        case TEmployeeImport::Result::Failed:
            // False makes S_OKClick skip Commit, unlike a refused line, which is listed while the
            // loop goes on.
            return false;
        }
    }
    // Next returns false at the end of the file and on a failure alike; an empty error means the
    // end.
    if (reader.Error().isEmpty()) return true;
    *error = reader.Error();
    return false;
}

bool TFrmInUser::readSheet(SheetCells* sheet, QString* error) {
    bool ok = false;
    // The path is taken from the widget here because widgets must not be touched from another
    // thread. The other captures are references to objects that outlive the thread, as this method
    // waits for it.
    const QString path = Flname->text();
    std::unique_ptr<QThread> reader(QThread::create([&] {
        ok = ReadSheetFile(path, kEmployeeSheetRows, kEmployeeSheetColumns, sheet, error, &stopReading_);
    }));
    QEventLoop wait;
    // Connected before the start so that a quick finish is not missed: the signal comes from the
    // other thread, so its quit is queued until the loop runs.
    connect(reader.get(), &QThread::finished, &wait, &QEventLoop::quit);
    reader->start();
    wait.exec();
    // The finished signal is sent shortly before the thread has really ended. Only after this wait
    // may ok, the sheet and the error be read and the QThread be destroyed.
    reader->wait();
    return ok;
}

bool TFrmInUser::importSheet(TEmployeeImport& import, QString* error) {
    SheetCells sheet;
    // Stopped while it was read, the run ends with nothing read.
    if (!readSheet(&sheet, error)) return stopAsked_;
    // Row 0 holds the headings, so the data starts at sheet row 2. The first row with an empty
    // first cell ends the import, even if filled rows follow it; cells outside the sheet are empty
    // too, so a short sheet ends the same way.
    for (int row = 1; row < kEmployeeSheetRows; ++row) {
        if (sheet.cell(row, 0).isEmpty()) break;
        if (turn_.due() && !keepGoing()) return true;
        ++read_;
        QStringList cells;
        for (int col = 0; col < kEmployeeSheetColumns; ++col)
            cells << sheet.cell(row, col);
        const QString shown = cells[0] + QLatin1Char('\t') + cells[1];
        switch (import.ImportRow(cells, error)) {
        case TEmployeeImport::Result::Imported:
            ++imported_;
            setProgress(shown);
            break;
        case TEmployeeImport::Result::Invalid:
        case TEmployeeImport::Result::Rejected:
        case TEmployeeImport::Result::TooLong:
        case TEmployeeImport::Result::OutOfScope:
            refused_.Add(text("Line2", "更新有误:"), shown);
            break;
        case TEmployeeImport::Result::NoDate:
            dateRefused_ = true;
            // True lets the rows before this one be committed. With the bad date in sheet row 5,
            // read_ is 4 and whatever rows 2 to 4 stored stays; dateRefused_ then replaces the
            // summary with a warning.
            return true;
        case TEmployeeImport::Result::Failed:
            return false;
        }
    }
    return true;
}

void TFrmInUser::S_OKClick() {
    if (Flname->text().isEmpty()) return;
    S_OK->setEnabled(false); // one run per opening
    read_ = 0;
    imported_ = 0;
    Infoview->clear();
    Infoview->appendPlainText(MemoStamp() + text("Line3", "开始导入数据……"));
    for (int i = 0; i < 3; ++i)
        Infoview->appendPlainText(QString());
    QApplication::setOverrideCursor(Qt::WaitCursor);
    SpeedButton1->setEnabled(false);
    running_ = true;
    stopAsked_ = false;
    stopReading_ = false;
    dateRefused_ = false;
    const bool sheet = filterIndex_ == 2;
    TEmployeeImport import(dm_.db(), CZY.DeptIds);
    QString error;
    bool ok = import.Begin(&error);
    // Starts as true so that a failed Begin is reported as a database error, not as an unreadable
    // file.
    bool fileRead = true;
    if (ok) {
        ok = sheet ? importSheet(import, &error) : importText(import, &error);
        // Tells a file that gave no record from a failure further on. An unreadable sheet leaves
        // read_ at 0; a database failure at the very first row has already raised it to 1.
        fileRead = ok || read_ > 0;
    }
    // Stopped runs come here with ok true, which is how the employees imported before the stop
    // stay stored.
    if (ok) ok = import.Commit(&error);
    running_ = false;
    QApplication::restoreOverrideCursor();
    if (!ok) {
        // Nothing of the file is stored when it cannot be read or the database fails on the way.
        if (sheet && !fileRead) {
            Infoview->appendPlainText(text("Line6", "文件无法读取：") + MemoLineText(error));
            errorExcelBox();
        } else {
            DatabaseErrorBox(error, this);
        }
        return;
    }
    if (dateRefused_) {
        // A date cell that is no date ends the run as an unreadable workbook does, with no summary
        // and no log line; the employees stored before its row stay, and the list shows them.
        setProgress(QString());
        errorExcelBox();
        dm_.QryUser.close();
        if (!dm_.QryUser.open(&error)) DatabaseErrorBox(error, this);
        return;
    }
    finish();
}

void TFrmInUser::errorExcelBox() {
    WarningBox(ResText(QStringLiteral("ErrorExcel"),
                       QStringLiteral("不能正确操作Excel文件。可能是该文件已被其他程序打开,或系统错误！")),
               this);
}

void TFrmInUser::finish() {
    setProgress(QString());
    if (refused_.More() > 0)
        Infoview->appendPlainText(FillText(text("MoreRefused", "另有 %d 行未能导入，未逐行列出"),
                                           {QString::number(refused_.More())}));
    Infoview->appendPlainText(QString());
    Infoview->appendPlainText(MemoStamp() +
                              (stopAsked_ ? text("Stopped", "导入已停止！") : text("Line4", "导入完成！")));
    Infoview->appendPlainText(FillText(text("Line5", "员工资料总数：%d ；导入成功：%d"),
                                       {QString::number(read_), QString::number(imported_)}));
    QSqlDatabase db = dm_.db();
    QString error;
    if (!WriteOpLog(db,
                    FillText(ResText(QStringLiteral("WriteOPLog10"), QStringLiteral("由文件“ %s ”导入员工")),
                             {Flname->text()}),
                    &error))
        DatabaseErrorBox(error, this);
    // Closing and opening the query again makes it fetch the employees just stored. This happens
    // whether or not the log entry could be written.
    dm_.QryUser.close();
    if (!dm_.QryUser.open(&error)) DatabaseErrorBox(error, this);
}

} // namespace rotaworks
