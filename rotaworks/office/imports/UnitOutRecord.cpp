// The record export window: punches of a range of days written to a text file or spreadsheet.
#include "imports/UnitOutRecord.h"

#include "DialogParts.h"
#include "app/LangCaptions.h"
#include "app/OfficeGlobals.h"
#include "database/DataModule.h"
#include "widgets/FieldGrid.h"
#include "widgets/FormParts.h"
#include "widgets/GridTools.h"
#include "widgets/OfficeBoxes.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace rotaworks {

// Exports the punches of a range of days by way of a hidden grid. Query starts with a statement
// that matches no row, so opening the dialog loads nothing; SpeedButton1Click puts in the real
// statement, binds the two dates, opens it and hands the grid to ExportGrid. The dialog closes
// only after an export that succeeded, and stays open after an error or an empty result.
TFrmOutRecord::TFrmOutRecord(TDM&, QWidget* parent)
    : QDialog(parent), Query(TDM::ConnectionName, QStringLiteral("SELECT * FROM 考勤记录 WHERE 0")) {
    setObjectName(QStringLiteral("FrmOutRecord"));
    setWindowTitle(QStringLiteral("导出考勤记录"));
    GroupBox1 = new QGroupBox(QStringLiteral("选择日期范围"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    Label1 = NamedLabel("Label1", QStringLiteral("从"), GroupBox1);
    S_date = Picker<QDateEdit>("S_date", GroupBox1);
    Label2 = NamedLabel("Label2", QStringLiteral("到"), GroupBox1);
    E_Date = Picker<QDateEdit>("E_Date", GroupBox1);
    auto* range = new QHBoxLayout(GroupBox1);
    range->addWidget(Label1);
    range->addWidget(S_date);
    range->addWidget(Label2);
    range->addWidget(E_Date);
    SpeedButton1 = SpeedButton("SpeedButton1", QStringLiteral("开始导出"), this);
    SpeedButton1->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    DB_Record = new TFieldGrid(this);
    DB_Record->setObjectName(QStringLiteral("DB_Record"));
    // Each column is given as object name, heading and field. They can differ: the second column
    // is headed 日期时间 but reads the field 考勤时间.
    DB_Record->setDataSet(
        &Query,
        {
            {QStringLiteral("DB_RecordColumn1"), QStringLiteral("员工编号"), QStringLiteral("员工编号")},
            {QStringLiteral("DB_RecordColumn2"), QStringLiteral("日期时间"), QStringLiteral("考勤时间")},
            {QStringLiteral("DB_RecordColumn3"), QStringLiteral("机器号"), QStringLiteral("机器号")},
            {QStringLiteral("DB_RecordColumn4"), QStringLiteral("考勤状态"), QStringLiteral("考勤状态")},
        });
    // Columns count from 0, so this is the date and time column, made wide enough for a full
    // moment.
    DB_Record->fitColumnTo(1, platform::MomentSample);
    // Nothing in this class shows the grid again; it serves as the source of the export.
    DB_Record->hide();
    auto* top = new QVBoxLayout(this);
    top->addWidget(GroupBox1);
    top->addWidget(SpeedButton1, 0, Qt::AlignRight);
    top->addWidget(DB_Record);
    connect(SpeedButton1, &QPushButton::clicked, this, &TFrmOutRecord::SpeedButton1Click);

    // FormCreate: the remembered range; it is not written back.
    S_date->setDate(Selinfo.FromDate.isValid() ? Selinfo.FromDate : QDate::currentDate());
    // Each end falls back to today by itself when the remembered date is not valid.
    E_Date->setDate(Selinfo.EndDate.isValid() ? Selinfo.EndDate : QDate::currentDate());
}

void TFrmOutRecord::showEvent(QShowEvent* event) {
    // The font is applied on the first showing only, however often the dialog is shown.
    if (!shown_) {
        shown_ = true;
        ApplyFontSet(this);
    }
    QDialog::showEvent(event);
}

void TFrmOutRecord::SpeedButton1Click() {
    // The end day is taken whole: the range runs to its last second.
    Query.setStatement(QStringLiteral("SELECT * FROM 考勤记录 WHERE (考勤时间 BETWEEN :Rq1 AND :Rq2) "
                                      "ORDER BY 考勤时间"));
    // BETWEEN includes both bounds, so choosing 2024-03-01 twice covers 2024-03-01 00:00:00 to
    // 2024-03-01 23:59:59. A start later than the end matches no row and leads to the warning
    // below.
    Query.setParam(QStringLiteral("Rq1"), S_date->date().toString(QStringLiteral("yyyy-MM-dd 00:00:00")));
    Query.setParam(QStringLiteral("Rq2"), E_Date->date().toString(QStringLiteral("yyyy-MM-dd 23:59:59")));
    QString error;
    if (!Query.open(&error)) {
        DatabaseErrorBox(error, this);
        return;
    }
    if (Query.rowCount() == 0) {
        WarningBox(ResText(QStringLiteral("NoRecord"), QStringLiteral("选择的时间范围内没有考勤记录！")),
                   this);
        // The dialog stays open, and the next press reads both dates afresh.
        return;
    }
    // This export's filter is fixed: the language file's export filter does not apply to it.
    if (ExportGrid(DB_Record, this, ExportFilter())) accept();
}

} // namespace rotaworks
