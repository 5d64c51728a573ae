// The fingerprint tab of the employee window: the desk scanner's preview, enrolment of one template
// per finger (two fingers) and comparison of a live finger with a stored template.
#include "employees/UnitUser.h"

#include "TemplateFile.h"
#include "app/OfficeGlobals.h"
#include "widgets/FieldGrid.h"
#include "widgets/OfficeBoxes.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

namespace rotaworks {

using namespace fingerprint;

namespace {

const QString kSection = QStringLiteral("FrmUser");
// Every scanner call that takes a device number gets this one, so the open, capture and close
// calls all address the same scanner.
constexpr int16_t kDevice = 0;
// The library's parameters after opening; the seventh is 15 × 500.
constexpr std::array<int16_t, 8> kScannerParameters{0, 50, 0, 0, 0, 30, 15 * 500, 30};
// Passed to QltMatch, whose result of 0 is taken as a match in SP_CompareClick.
constexpr int16_t kMatchLevel = 3;

QString text(const char* key, const QString& def) {
    return GetLangText(kSection, QString::fromLatin1(key), def);
}

void message(const char* key, const QString& def, QWidget* parent) {
    InformationBox(text(key, def), parent);
}

} // namespace

// Has to run before OpenScanner and ShowFingerState, which use the widgets made here. Image2 is
// the live preview inside P_Finger; Image1 holds the last capture and lies outside P_Finger.
void TFrmUser::buildFingerPage() {
    P_Finger = new QWidget(TabSheet2);
    P_Finger->setObjectName(QStringLiteral("P_Finger"));
    // Each picture sits in its panel; the live preview lies over the panel that the library is given.
    const auto picture = [](QWidget* parent, const char* panel, const char* name) {
        auto* frame = new QWidget(parent);
        frame->setObjectName(QString::fromLatin1(panel));
        auto* image = new QLabel(frame);
        image->setObjectName(QString::fromLatin1(name));
        image->setFixedSize(140, 140);
        image->setScaledContents(true);
        image->setFrameShape(QFrame::Box);
        auto* layout = new QVBoxLayout(frame);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(image);
        return image;
    };
    Image2 = picture(P_Finger, "Panel4", "Image2");
    auto* preview = new QVBoxLayout(P_Finger);
    preview->setContentsMargins(0, 0, 0, 0);
    preview->addWidget(Image2->parentWidget());
    Image1 = picture(TabSheet2, "Panel5", "Image1");

    GroupBox1 = new QGroupBox(TabSheet2);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    RB_1 = new QRadioButton(QStringLiteral("第一枚指纹"), GroupBox1);
    RB_1->setObjectName(QStringLiteral("RB_1"));
    RB_1->setChecked(true);
    RB_2 = new QRadioButton(QStringLiteral("第二枚指纹"), GroupBox1);
    RB_2->setObjectName(QStringLiteral("RB_2"));
    const auto box = [this](const char* name) {
        auto* b = new QCheckBox(GroupBox1);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(QStringLiteral("若选中，说明该指纹已登记"));
        // The boxes only show whether a template file exists; a click never changes them.
        b->setEnabled(false);
        return b;
    };
    CB_1 = box("CB_1");
    CB_2 = box("CB_2");
    auto* fingers = new QGridLayout(GroupBox1);
    fingers->addWidget(RB_1, 0, 0);
    fingers->addWidget(CB_1, 0, 1);
    fingers->addWidget(RB_2, 1, 0);
    fingers->addWidget(CB_2, 1, 1);
    SP_Enroll = new QPushButton(QStringLiteral("登记指纹(&D)"), TabSheet2);
    SP_Enroll->setObjectName(QStringLiteral("SP_Enroll"));
    SP_Compare = new QPushButton(QStringLiteral("比对指纹(&B)"), TabSheet2);
    SP_Compare->setObjectName(QStringLiteral("SP_Compare"));
    for (QPushButton* b : {SP_Enroll, SP_Compare}) {
        // Both stay disabled until ShowFingerState finds the scanner ready.
        b->setEnabled(false);
        // Push buttons in a QDialog are auto-default, so without this Enter in a field could start
        // an enrolment or a comparison.
        b->setAutoDefault(false);
    }
    Info = new QLabel(QStringLiteral("信息提示"), TabSheet2);
    Info->setObjectName(QStringLiteral("Info"));

    auto* layout = new QGridLayout(TabSheet2);
    layout->addWidget(P_Finger, 0, 0, 3, 1);
    layout->addWidget(Image1->parentWidget(), 0, 1, 3, 1);
    layout->addWidget(GroupBox1, 0, 2);
    layout->addWidget(SP_Enroll, 1, 2);
    layout->addWidget(SP_Compare, 2, 2);
    layout->addWidget(Info, 0, 3, 3, 1);
    layout->setColumnStretch(3, 1);

    // The clicked signal comes from the user only, not from setChecked. Code that switches the
    // finger itself, as ShowFingerState does, must therefore set SP_Compare on its own.
    connect(RB_1, &QRadioButton::clicked, this, &TFrmUser::RB_1Click);
    connect(RB_2, &QRadioButton::clicked, this, &TFrmUser::RB_1Click);
    connect(SP_Enroll, &QPushButton::clicked, this, &TFrmUser::SP_EnrollClick);
    connect(SP_Compare, &QPushButton::clicked, this, &TFrmUser::SP_CompareClick);
}

// ScannerReady turns true only after a device was both found and opened, and the preview timer
// starts only then. The other methods of the tab rely on that flag instead of asking the library
// again.
void TFrmUser::OpenScanner() {
    ScannerReady = false;
    Image1->clear();
    Image2->clear();
    std::array<uint8_t, kScannerListSize> list{};
    // The open is tried only when at least one device is found. Calling winId() gives P_Finger a
    // native window, whose handle the library receives.
    if (QltFindDevice(list.data()) >= 1 && QltOpenDevice(kDevice, P_Finger->winId()) != -1) {
        QltSetParm(kDevice, kScannerParameters);
        ScannerReady = true;
        GroupBox1->setEnabled(true);
        Timer1->start();
        Info->setText(text("Info1.Caption", QStringLiteral("指纹仪连接正常！")));
        return;
    }
    GroupBox1->setEnabled(false);
    Info->setText(text("Info2.Caption", QStringLiteral("指纹仪未连接！")));
}

void TFrmUser::CloseScanner() {
    // The timer stops before the device closes, so no preview tick can reach a closed scanner. As
    // ScannerReady is cleared below, a repeated call closes nothing twice.
    Timer1->stop();
    if (ScannerReady) QltCloseDevice(kDevice);
    ScannerReady = false;
}

QString TFrmUser::fingerPath(int finger) const {
    // The path follows the number now in L_bh, not the row selected in the list. Finger is 0 for
    // the first and 1 for the second.
    return UserTemplatePath(L_bh->text(), finger);
}

int TFrmUser::chosenFinger() const {
    return RB_2->isChecked() ? 1 : 0;
}

void TFrmUser::showCapture(QLabel* target, const uint8_t* image) {
    QPixmap picture;
    // QltHueBmp turns the raw capture into BMP data for Qt to decode. If decoding fails the pixmap
    // stays null and the label goes blank.
    picture.loadFromData(QltHueBmp(image), "BMP");
    target->setPixmap(picture);
}

// Brings the tab in line with the employee in L_bh. Without a scanner only the two buttons are
// switched off; pictures and boxes keep their state.
void TFrmUser::ShowFingerState() {
    if (!ScannerReady) {
        SP_Enroll->setEnabled(false);
        SP_Compare->setEnabled(false);
        return;
    }
    SP_Enroll->setEnabled(true);
    SP_Compare->setEnabled(false);
    Info->setText(text("Info1.Caption", QStringLiteral("指纹仪连接正常！")));
    // The capture shown so far is replaced by the current preview picture, so it does not linger
    // beside another employee.
    Image1->setPixmap(Image2->pixmap());
    RB_1->setChecked(true);
    CB_1->setChecked(QFile::exists(fingerPath(0)));
    CB_2->setChecked(QFile::exists(fingerPath(1)));
    // The first finger was just selected, so CB_1 alone decides. With a template only for the
    // second finger, CB_2 is ticked but comparing stays disabled until RB_2 is clicked.
    SP_Compare->setEnabled(CB_1->isChecked());
}

// Serves both radio buttons and the failed save in SP_EnrollClick: comparing is allowed only when
// the chosen finger has its box ticked.
void TFrmUser::RB_1Click() {
    SP_Compare->setEnabled((RB_1->isChecked() && CB_1->isChecked()) || (RB_2->isChecked() && CB_2->isChecked()));
}

void TFrmUser::Timer1Timer() {
    if (!ScannerReady) return;
    // Stopped during the capture and restarted at the end, so the interval counts from the end of
    // one preview to the next and ticks cannot pile up.
    Timer1->stop();
    int16_t taken = 0;
    QltGetImage(kDevice, previewImage_.data(), taken);
    // The preview has its own buffers, leaving image_ and feature_ to enrolment and comparison.
    // Without a finger, or when processing fails, the last picture stays.
    if (taken != 0 && QltProcess(previewImage_.data(), previewFeature_.data(), previewWork_.data(), 1, 1) == 0)
        showCapture(Image2, previewImage_.data());
    Timer1->start();
}

namespace {

// The prompt is painted before the capture blocks.
void settle() {
    // This also delivers waiting clicks and timer ticks, so both callers stop Timer1 and disable
    // the two buttons first.
    QApplication::processEvents();
    QThread::msleep(10);
}

} // namespace

// Stores one template from a single capture for the chosen finger, replacing the preview for that
// time. Each way out after the timer is stopped starts it again.
void TFrmUser::SP_EnrollClick() {
    // A disabled T_Insert counts in place of a selected row, so enrolment does not always need a
    // selection in the list.
    const bool chosen = !DB_User->selectedSourceRows().empty() || !T_Insert->isEnabled();
    if (!chosen || L_bh->text().isEmpty()) return;
    Info->setText(text("Info3.Caption", QStringLiteral("请按手指...")));
    SP_Enroll->setEnabled(false);
    SP_Compare->setEnabled(false);
    // Finger and path are fixed before settle() runs events, so a change of employee or radio
    // button in between cannot send the template to another file.
    const int finger = chosenFinger();
    const QString path = fingerPath(finger);
    Timer1->stop();
    settle();
    int16_t taken = 0;
    QltGetImage(kDevice, image_.data(), taken);
    if (taken == 0) {
        SP_Enroll->setEnabled(true);
        message("Msg6", QStringLiteral("没有检测到手指！"), this);
        Timer1->start();
        return;
    }
    if (QltProcess(image_.data(), feature_.data(), work_.data(), 1, 1) != 0) {
        SP_Enroll->setEnabled(true);
        message("Msg2", QStringLiteral("登记失败！"), this);
        Timer1->start();
        return;
    }
    showCapture(Image1, image_.data());
    // An existing folder is fine for mkpath. Its result is not looked at; the save below decides
    // success.
    QDir().mkpath(ExeDir() + QStringLiteral("Template"));
    if (!SaveTemplateFile(path, feature_)) {
        // No template was stored: the boxes go on telling the truth.
        SP_Enroll->setEnabled(true);
        // An earlier template may still exist, so comparing is enabled again if the finger's box
        // was already ticked.
        RB_1Click();
        // With an empty path there is no file to name, so the box shows the employee number
        // instead.
        FileWriteErrorBox(path.isEmpty() ? L_bh->text() : path, this);
        Timer1->start();
        return;
    }
    message("Msg1", QStringLiteral("登记成功！"), this);
    SP_Enroll->setEnabled(true);
    // A template was just written for this finger, so comparing needs no further test.
    SP_Compare->setEnabled(true);
    (finger == 0 ? CB_1 : CB_2)->setChecked(true);
    Timer1->start();
}

// Matches a live finger against the stored template. Unlike enrolment it insists on a selected
// row, and it ends silently when the template file is missing.
void TFrmUser::SP_CompareClick() {
    if (DB_User->selectedSourceRows().empty() || L_bh->text().isEmpty()) return;
    const QString path = fingerPath(chosenFinger());
    if (!QFile::exists(path)) return;
    Timer1->stop();
    QString error;
    // The template is read before the finger is asked for, so an unreadable one ends here without
    // a capture. An empty error text means the general read message; otherwise the text is shown
    // as a database error.
    if (!LoadTemplateFile(path, template1_, template2_, &error)) {
        if (error.isEmpty())
            message("Msg3", QStringLiteral("读取特征数据失败！"), this);
        else
            DatabaseErrorBox(error, this);
        Timer1->start();
        return;
    }
    Info->setText(text("Info3.Caption", QStringLiteral("请按手指...")));
    SP_Enroll->setEnabled(false);
    SP_Compare->setEnabled(false);
    settle();
    // Every exit after the buttons were disabled goes through here, so they are enabled and the
    // preview resumes whatever the outcome. The timer restarts only after the message call
    // returns.
    const auto finish = [this](const char* key, const QString& def) {
        SP_Enroll->setEnabled(true);
        SP_Compare->setEnabled(true);
        message(key, def, this);
        Timer1->start();
    };
    int16_t taken = 0;
    QltGetImage(kDevice, image_.data(), taken);
    if (taken == 0) return finish("Msg6", QStringLiteral("没有检测到手指！"));
    if (QltProcess(image_.data(), feature_.data(), work_.data(), 1, 1) != 0)
        return finish("Msg3", QStringLiteral("读取特征数据失败！"));
    showCapture(Image1, image_.data());
    if (QltMatch(feature_.data(), template1_.data(), kMatchLevel) == 0)
        finish("Msg4", QStringLiteral("比对成功！"));
    else
        finish("Msg5", QStringLiteral("比对失败！"));
}

} // namespace rotaworks
