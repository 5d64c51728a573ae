// The record import window: punches of a text file appended to the stored ones.
#include "imports/UnitInRecord.h"

#include "RowFeed.h"
#include "app/LangCaptions.h"
#include "app/OpLog.h"
#include "database/DataModule.h"
#include "imports/ImportDialogParts.h"
#include "imports/ImportText.h"
#include "imports/RecordImport.h"
#include "widgets/Dialogs.h"
#include "widgets/OfficeBoxes.h"

#include <QApplication>

namespace rotaworks {

namespace {

// Runs the import on the window's own thread. S_OKClick opens the file through an
// ImportLineReader, feeds its lines to TRecordImport::Run through one callback and takes the
// results back, share by share, through another. Between shares the callbacks let Qt deliver
// events, so reject() can set stopAsked_, which they then report as a wish to stop. S_OK is
// disabled at the start of a run and stays so, which keeps a second run from starting inside those
// events.
const QString kSection = QStringLiteral("FrmInRecord");

QString text(const char* key, const char* def) {
    return GetLangText(kSection, QString::fromLatin1(key), QString::fromUtf8(def));
}

} // namespace

TFrmInRecord::TFrmInRecord(TDM& dm, QWidget* parent)
    : QDialog(parent), ImportDialogParts(BuildImportDialog(this, QStringLiteral("选择考勤记录文件"),
                                                           QStringLiteral("考勤记录导入异常："))),
      dm_(dm) {
    setObjectName(QStringLiteral("FrmInRecord"));
    setWindowTitle(QStringLiteral("导入考勤记录"));
    resize(520, 360);
    connect(SpeedButton1, &QPushButton::clicked, this, &TFrmInRecord::SpeedButton1Click);
    connect(S_OK, &QPushButton::clicked, this, &TFrmInRecord::S_OKClick);
    connect(S_Exit, &QPushButton::clicked, this, &QDialog::reject);
}

void TFrmInRecord::showEvent(QShowEvent* event) {
    // A dialog can be shown more than once; fonts and captions are applied on the first showing.
    if (!shown_) {
        shown_ = true;
        ApplyFontSet(this);
        ApplyWindowCaption(this, kSection);
        ApplyControlCaptions(this, kSection);
    }
    QDialog::showEvent(event);
}

void TFrmInRecord::SpeedButton1Click() {
    int index = 1;
    const QString path = GetOpenFileName(
        this, ResText(QStringLiteral("OpenDialogInRecordFilter"), QStringLiteral("文本文档 (*.txt)|*.txt")),
        &index);
    if (!path.isEmpty()) Flname->setText(path);
}

void TFrmInRecord::addLine(const QString& line) {
    Infoview->appendPlainText(line);
}

// The close button, Escape and "取消" all arrive here. During a run the dialog must stay open,
// because S_OKClick is still on the stack and uses its widgets; closing then takes a second
// request after the run.
void TFrmInRecord::reject() {
    if (running_)
        stopAsked_ = true;
    else
        QDialog::reject();
}

void TFrmInRecord::S_OKClick() {
    if (Flname->text().isEmpty()) return;
    S_OK->setEnabled(false); // one run per opening
    read_ = 0;
    imported_ = 0;
    Infoview->clear();
    addLine(MemoStamp() + text("Line3", "开始导入数据……"));
    addLine(QString()); // the progress while the run goes on
    SpeedButton1->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Set before the reader opens, since opening already delivers events and a close arriving then
    // has to count as a stop.
    running_ = true;
    stopAsked_ = false;
    ImportLineReader reader;
    // The window answers while the file is read, from its first byte on: "取消" stops the run.
    reader.SetKeepGoing([this] {
        QApplication::processEvents();
        return !stopAsked_;
    });
    QString error;
    // An Open that ended because of a stop is no error: no box appears and control goes on to Run.
    if (!reader.Open(Flname->text(), AnsiCodePage(), &error) && !reader.Stopped()) {
        running_ = false;
        QApplication::restoreOverrideCursor();
        SpeedButton1->setEnabled(true);
        DatabaseErrorBox(error, this);
        return;
    }
    RefusedLines refused(Infoview);
    const QString unknown = text("Line1", "该记录中员工编号不存在：");
    const QString duplicate = text("Line2", "重复记录：");
    const QString invalid = text("Line6", "记录有误：");
    TRecordImport import(dm_.db());
    // The window answers while the stored punches are copied into the file at the end.
    const tallydb::WaitingForRows waiting([] {
        QApplication::processEvents();
        return true;
    });
    const bool ok = import.Run(
        [&](QString* line, bool* undecodable, QString* readError) {
            // False covers both the end of the file and a read failure; the error text tells them
            // apart, being empty at a clean end.
            if (reader.Next(line)) {
                *undecodable = reader.Undecodable();
                return true;
            }
            *readError = reader.Error();
            return false;
        },
        [&](const QStringList& lines, const std::vector<TRecordImport::Result>& results) {
            // results[k] is the outcome of lines[k], so both lists must keep the same order.
            for (size_t k = 0; k < results.size(); ++k) {
                const QString& line = lines[qsizetype(k)];
                // Refused lines count as read too: a share of one imported, one duplicate and one
                // invalid line adds 3 to read_ and 1 to imported_.
                ++read_;
                switch (results[k]) {
                case TRecordImport::Result::Imported:
                    ++imported_;
                    break;
                case TRecordImport::Result::UnknownEmployee:
                    refused.Add(unknown, line);
                    break;
                case TRecordImport::Result::NotStored:
                    refused.Add(duplicate, line);
                    break;
                case TRecordImport::Result::Invalid:
                    refused.Add(invalid, line);
                    break;
                }
            }
            SetMemoLine(Infoview, 1, FillText(text("Progress", "已读取 %d 行……"), {QString::number(read_)}));
            QApplication::processEvents();
            return !stopAsked_;
        },
        &error);
    // Cleared before any message box opens, so that a close request from then on really closes the
    // dialog.
    running_ = false;
    QApplication::restoreOverrideCursor();
    SetMemoLine(Infoview, 1, QString());
    if (!ok) {
        // Nothing of the file is stored when the database fails during the run.
        DatabaseErrorBox(error, this);
        return;
    }
    if (refused.More() > 0)
        addLine(FillText(text("MoreRefused", "另有 %d 行未能导入，未逐行列出"),
                         {QString::number(refused.More())}));
    addLine(QString());
    addLine(MemoStamp() + (stopAsked_ ? text("Stopped", "导入已停止！") : text("Line4", "导入完成！")));
    addLine(FillText(text("Line5", "考勤记录总数：%d ；导入成功：%d"),
                     {QString::number(read_), QString::number(imported_)}));
    QSqlDatabase db = dm_.db();
    // A stopped run is logged as well. A log entry that fails shows a box but takes back none of
    // the imported punches.
    if (!WriteOpLog(
            db,
            FillText(ResText(QStringLiteral("WriteOPLog9"), QStringLiteral("由文件“ %s ”导入考勤记录")),
                     {Flname->text()}),
            &error))
        DatabaseErrorBox(error, this);
}

} // namespace rotaworks
