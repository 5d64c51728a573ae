// Deletes attendance data older than a chosen cut-off date.
#include "admin/UnitCleanData.h"

#include "Clock.h"
#include "MessageBox.h"
#include "admin/ClearData.h"
#include "admin/DbMaintenance.h"
#include "app/LangCaptions.h"
#include "app/OfficeLang.h"
#include "app/OfficeSettings.h"
#include "widgets/UnitProcess.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

namespace rotaworks {

namespace {
// Asks for a cut-off date and clears the attendance data before it from the database. The
// constructor proposes a date, and the clear button leads through an age check and a confirmation
// to ClearOldData, which reports its steps back through a callback that updates a progress window.
// A refused date, a declined question or a database error leaves the dialog open; a completed run
// accepts and closes it.
const QString kRes = QStringLiteral("Resource");
}

TFrmClearData::TFrmClearData(QSqlDatabase db, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      db_(std::move(db)) {
    setObjectName(QStringLiteral("FrmClearData"));
    setWindowTitle(QStringLiteral("清除过期数据"));
    GroupBox1 = new QGroupBox(QStringLiteral("选择要清除数据的截止日期"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    Label1 = new QLabel(QStringLiteral("截止日期:"), GroupBox1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Edate = new QDateEdit(GroupBox1);
    Edate->setObjectName(QStringLiteral("Edate"));
    Edate->setCalendarPopup(true);
    Edate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    S_Clear = new QPushButton(QStringLiteral("清除数据"), this);
    S_Clear->setObjectName(QStringLiteral("S_Clear"));
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter in the date field
    // could then start the clearing.
    S_Clear->setAutoDefault(false);
    S_Close = new QPushButton(QStringLiteral("关闭"), this);
    S_Close->setObjectName(QStringLiteral("S_Close"));
    S_Close->setAutoDefault(false);

    auto* inner = new QHBoxLayout(GroupBox1);
    inner->addWidget(Label1);
    inner->addWidget(Edate, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(S_Clear);
    buttons->addWidget(S_Close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(S_Clear, &QPushButton::clicked, this, &TFrmClearData::S_ClearClick);
    connect(S_Close, &QPushButton::clicked, this, &QDialog::reject);
    // FormCreate: a month back.
    Edate->setDate(platform::now().date().addDays(-kClearDataMinAgeDays));
}

void TFrmClearData::showEvent(QShowEvent* event) {
    ApplyFontSet(this);
    const QString section = QStringLiteral("FrmClearData");
    ApplyWindowCaption(this, section);
    ApplyControlCaptions(this, section);
    QDialog::showEvent(event);
}

void TFrmClearData::S_ClearClick() {
    const QDate cutoff = Edate->date();
    // The date field has no range of its own, so any date can be picked and this test is what
    // holds back a too recent one.
    if (!ClearCutoffAllowed(cutoff, platform::now().date())) {
        platform::ShowMessage(platform::MsgKind::Warning, MainSettings.MsgCaption1,
                              GetLangText(kRes, QStringLiteral("ClearData"),
                                          QStringLiteral("只能清除一个月以前的数据，请重新选择截止日期！")),
                              this);
        return;
    }
    const QString ask =
        GetLangText(kRes, QStringLiteral("ClearHint"),
                    QStringLiteral("清除过期数据将删除指定日期以前的考勤记录，排班信息以及管理员操作日志等，"
                                   "\\r\\n确定要清除吗？"));
    // Nothing has been deleted up to this point, so declining has no effect on the data.
    if (!platform::ConfirmBox(MainSettings.MsgCaption2, ask, this)) return;

    // Held by a smart pointer although it has a parent, so that it can be closed at a chosen
    // moment below; deleting a child widget also removes it from its parent, so it is not freed
    // twice.
    auto progress = std::make_unique<TFrmProcess>(this);
    progress->setWindowTitle(
        GetLangText(kRes, QStringLiteral("ClearRecCaption"), QStringLiteral("系统进程：清除过期数据")));
    progress->show();
    const QString steps[][2] = {
        {QStringLiteral("ClearRecProcess1"), QStringLiteral("正在清除过期的考勤记录……")},
        {QStringLiteral("ClearRecProcess2"), QStringLiteral("正在清除过期的考勤记录修改日志……")},
        {QStringLiteral("ClearRecProcess3"), QStringLiteral("正在清除过期的员工排班记录……")},
        {QStringLiteral("ClearRecProcess4"), QStringLiteral("正在清除过期的管理员操作日志……")},
        {QStringLiteral("ClearRecProcess5"), QStringLiteral("清除过期数据完成！")},
    };
    // Steps count from 1, so step 1 shows steps[0] and step 5 the completion text; n must stay
    // within 1 to 5. The repaint draws the new text at once instead of waiting for the event loop.
    auto step = [&progress, &steps](int n) {
        const auto& s = steps[n - 1];
        progress->N_Process->setText(GetLangText(kRes, s[0], s[1]));
        progress->repaint();
    };
    QString error;
    if (!ClearOldData(db_, cutoff, step, &error)) {
        // The progress window goes first, so that it does not stay up beside the error message.
        progress.reset();
        platform::ErrorBox(MainSettings.MsgCaption1, error, this);
        return;
    }
    PauseForProgress();
    progress.reset();
    accept();
}

} // namespace rotaworks
