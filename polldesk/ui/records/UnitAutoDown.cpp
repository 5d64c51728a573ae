// The dialog that switches the scheduled download on or off and edits its times of day.
#include "records/UnitAutoDown.h"

#include "MessageBox.h"
#include "app/CommandRun.h"
#include "app/LangText.h"
#include "main/LangForm.h"
#include "main/UnitMain.h"
#include "records/AutoDownload.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace polldesk {

namespace {
// Five times "HH:MM" and their four separators.
constexpr int kFullLength = 29;

// The name goes through fromLatin1, so it must stay within Latin-1, while the caption is passed as
// a QString and may hold Chinese.
QPushButton* namedButton(QWidget* parent, const char* name, const QString& text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}
} // namespace

// Builds the controls and wires them, but reads no stored setting; that waits for the first
// showEvent. Until then the switch is off and the list of times is empty.
TFrmAutoDown::TFrmAutoDown(TFrmMain* main)
    : QDialog(main, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), main_(main) {
    setObjectName(QStringLiteral("FrmAutoDown"));
    setWindowTitle(QStringLiteral("定时下载考勤记录"));
    CB1 = new QCheckBox(QStringLiteral("启用定时下载"), this);
    CB1->setObjectName(QStringLiteral("CB1"));
    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    // Matches the unchecked CB1. The toggled signal fires only on a change, so the starting state
    // has to be set by hand.
    GroupBox1->setEnabled(false);
    E_Time = new QLineEdit(GroupBox1);
    E_Time->setObjectName(QStringLiteral("E_Time"));
    // With typing shut out, the text changes only by loading, S_AddClick and S_ClearClick. The
    // length and duplicate tests in S_AddClick rely on its strict "HH:mm;HH:mm" form.
    E_Time->setReadOnly(true);
    E_Time->setMinimumWidth(220);
    Label1 = new QLabel(QStringLiteral("定时下载的时间："), GroupBox1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setBuddy(E_Time);
    S_Time = new QTimeEdit(QTime(0, 0), GroupBox1);
    S_Time->setObjectName(QStringLiteral("S_Time"));
    S_Time->setDisplayFormat(QStringLiteral("HH:mm"));
    Label2 = new QLabel(QStringLiteral("时间："), GroupBox1);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setBuddy(S_Time);
    S_Add = namedButton(GroupBox1, "S_Add", QStringLiteral("增加"));
    S_Clear = namedButton(GroupBox1, "S_Clear", QStringLiteral("清除时间"));
    S_OK = namedButton(this, "S_OK", QStringLiteral("确定(&O)"));
    S_Exit = namedButton(this, "S_Exit", QStringLiteral("取消(&C)"));

    auto* grid = new QGridLayout(GroupBox1);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(E_Time, 0, 1, 1, 3);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(S_Time, 1, 1);
    grid->addWidget(S_Add, 1, 2);
    grid->addWidget(S_Clear, 1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(S_OK);
    buttons->addWidget(S_Exit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(CB1);
    layout->addWidget(GroupBox1);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Fires for a click and also for setChecked in showEvent. The signal's bool is dropped, as
    // CB1Click asks the box itself.
    connect(CB1, &QCheckBox::toggled, this, &TFrmAutoDown::CB1Click);
    connect(S_Add, &QPushButton::clicked, this, &TFrmAutoDown::S_AddClick);
    connect(S_Clear, &QPushButton::clicked, this, &TFrmAutoDown::S_ClearClick);
    connect(S_OK, &QPushButton::clicked, this, &TFrmAutoDown::S_OKClick);
    connect(S_Exit, &QPushButton::clicked, this, &QDialog::reject);
}

// The language is applied at each show, the stored setting is loaded only at the first. A later
// show event of the same dialog therefore keeps what the controls hold instead of overwriting
// edits.
void TFrmAutoDown::showEvent(QShowEvent* event) {
    ApplyFormLanguage(this);
    if (!shown_) {
        shown_ = true;
        TAutoDownSetting setting;
        QString error;
        // A failed read is reported, but the dialog still opens.
        if (!ReadAutoDownSetting(main_->Database(), &setting, &error))
            platform::ErrorBox(InfoCaption, error, this);
        // With no stored setting the controls keep the constructor's values: switched off, no
        // times.
        if (setting.exists) {
            CB1->setChecked(setting.IsAutoDownRec);
            E_Time->setText(setting.DownRecTime);
        }
        // Needed even after setChecked: if the stored state equals the current one, no toggled
        // signal comes and the group would not be brought in line.
        CB1Click();
    }
    QDialog::showEvent(event);
}

void TFrmAutoDown::CB1Click() {
    GroupBox1->setEnabled(CB1->isChecked());
}

// Appends the chosen time to the end of the list, so the order is that of the clicks, not of the
// clock. Four times take 23 characters and let a fifth in; five take 29 and a sixth is refused.
void TFrmAutoDown::S_AddClick() {
    const QString times = E_Time->text();
    if (times.size() >= kFullLength) {
        platform::InfoBox(InfoCaption, MessageText("Msg105", "最多只能设置5个时间！"), this);
        return;
    }
    const QString t = S_Time->time().toString(QStringLiteral("HH:mm"));
    // A plain substring search is enough: two digits, a colon and two digits can only line up with
    // one whole entry, because the semicolons keep neighbours apart.
    if (times.contains(t)) {
        platform::InfoBox(InfoCaption, MessageText("Msg106", "该时间已经存在！"), this);
        return;
    }
    // The first time stands alone; later ones get a separator in front, so "08:00" becomes
    // "08:00;12:30" and no semicolon is left at either end.
    E_Time->setText(times.isEmpty() ? t : times + QLatin1Char(';') + t);
}

// Empties the whole list; there is no removal of a single time. The stored setting stays as it is
// until S_OKClick writes it.
void TFrmAutoDown::S_ClearClick() {
    E_Time->clear();
}

void TFrmAutoDown::S_OKClick() {
    // An empty list is refused only while the download is switched on; switching it off needs no
    // times.
    if (CB1->isChecked() && E_Time->text().isEmpty()) {
        platform::InfoBox(InfoCaption, MessageText("Msg107", "需要输入定时下载的时间！"), this);
        return;
    }
    QString error;
    const QString company =
        GetLangText(QStringLiteral("Resource"), QStringLiteral("DeptName"), QStringLiteral("总公司"));
    // Storing comes before scheduling, since ScheduleAutoDownload is handed no times here. If the
    // write fails, the schedule is left alone and the dialog stays open with the entries intact.
    if (!WriteAutoDownSetting(main_->Database(), CB1->isChecked(), E_Time->text(), company, &error)) {
        platform::ErrorBox(InfoCaption, error, this);
        return;
    }
    if (!main_->ScheduleAutoDownload(&error)) platform::ErrorBox(InfoCaption, error, this);
    platform::InfoBox(InfoCaption, MessageText("Msg108", "定时下载设置完成！"), this);
    accept();
}

} // namespace polldesk
