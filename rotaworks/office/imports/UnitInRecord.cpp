// The record import window: punches of a text file appended to the stored ones.
#include "imports/UnitInRecord.h"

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

void TFrmInRecord::S_OKClick() {
    if (Flname->text().isEmpty()) return;
    S_OK->setEnabled(false); // one run per opening
    read_ = 0;
    imported_ = 0;
    Infoview->clear();
    addLine(MemoStamp() + text("Line3", "开始导入数据……"));
    addLine(QString());
    QStringList lines;
    QString error;
    if (!ReadImportFile(Flname->text(), AnsiCodePage(), &lines, &error)) {
        DatabaseErrorBox(error, this);
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    TRecordImport import(dm_.db());
    const bool ok = import.Run(
        lines,
        [&](qsizetype first, const std::vector<TRecordImport::Result>& results) {
            for (size_t k = 0; k < results.size(); ++k) {
                const QString& line = lines[first + qsizetype(k)];
                ++read_;
                switch (results[k]) {
                case TRecordImport::Result::Imported:
                    ++imported_;
                    break;
                case TRecordImport::Result::UnknownEmployee:
                    addLine(text("Line1", "该记录中员工编号不存在：") + line);
                    break;
                case TRecordImport::Result::Duplicate:
                    addLine(text("Line2", "重复记录：") + line);
                    break;
                case TRecordImport::Result::Invalid:
                    addLine(text("Line6", "记录有误：") + line);
                    break;
                }
            }
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        },
        &error);
    QApplication::restoreOverrideCursor();
    if (!ok) {
        // Nothing of the file is stored when the database fails during the run.
        DatabaseErrorBox(error, this);
        return;
    }
    addLine(QString());
    addLine(MemoStamp() + text("Line4", "导入完成！"));
    addLine(FillText(text("Line5", "考勤记录总数：%d ；导入成功：%d"),
                     {QString::number(read_), QString::number(imported_)}));
    QSqlDatabase db = dm_.db();
    if (!WriteOpLog(
            db,
            FillText(ResText(QStringLiteral("WriteOPLog9"), QStringLiteral("由文件“ %s ”导入考勤记录")),
                     {Flname->text()}),
            &error))
        DatabaseErrorBox(error, this);
}

} // namespace rotaworks
