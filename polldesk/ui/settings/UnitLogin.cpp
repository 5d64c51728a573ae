// The administrator login at start-up, three tries before the program ends.
#include "settings/UnitLogin.h"

#include "DialogParts.h"
#include "MessageBox.h"
#include "app/AdminPassword.h"
#include "app/LangText.h"
#include "main/LangForm.h"
#include "main/UnitMain.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QWindow>

namespace polldesk {

namespace {
// Asks for the administrator password in a borderless window and keeps the outcome in accepted_,
// which Accepted() reports after the dialog has closed. Return and Escape are turned into clicks
// on the two buttons, so keyboard and mouse run through the same two handlers. The handlers share
// wrongEntries_: the first two wrong entries leave the dialog open, the third rejects it. Colours
// and the title's position are set in showEvent, and the event filter on the two labels supplies
// the window dragging that a frameless window lacks.
constexpr int kTries = 3;
// A press this close to the top moves the borderless window, as a caption bar would.
constexpr int kCaptionHeight = 30;

struct SchemeLook {
    QColor background;
    QColor text;
};
// The comparison is exact, and a name other than Black or Silver, an empty one included, gets the
// blue look.
SchemeLook lookOf(const QString& style) {
    if (style == QLatin1String("Black")) return {QColor(51, 50, 52), QColor(255, 255, 255)};
    if (style == QLatin1String("Silver")) return {QColor(214, 218, 222), QColor(0, 0, 0)};
    return {QColor(194, 217, 251), QColor(21, 66, 139)};
}
} // namespace

TFrmLogin::TFrmLogin(QWidget* owner) : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint), owner_(owner) {
    setObjectName(QStringLiteral("FrmLogin"));
    setWindowTitle(QStringLiteral("系统登录..."));
    setFixedSize(343, 166);

    // Created first so that it lies beneath its later siblings. It covers the whole dialog, and a
    // label paints the Window colour of its palette only with auto-fill switched on.
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, 343, 166);
    Image1->setAutoFillBackground(true);
    Image1->installEventFilter(this);

    Label2 = new QLabel(QStringLiteral("系统登录"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    QFont title = Label2->font();
    title.setPointSize(title.pointSize() + 4);
    title.setBold(true);
    Label2->setFont(title);
    Label2->installEventFilter(this);

    Label1 = new QLabel(QStringLiteral("管理密码："), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(40, 66, 90, 24);

    U_Pass = new QLineEdit(this);
    U_Pass->setObjectName(QStringLiteral("U_Pass"));
    platform::StarPasswordEdit(U_Pass);
    U_Pass->setGeometry(130, 66, 170, 24);

    SP_OK = new QPushButton(QStringLiteral("确定(&O)"), this);
    SP_OK->setObjectName(QStringLiteral("SP_OK"));
    SP_OK->setFlat(true);
    // Without auto-default neither button claims the Return key by having the focus; keyPressEvent
    // decides what it does.
    SP_OK->setAutoDefault(false);
    SP_OK->setGeometry(130, 116, 80, 28);
    SP_Exit = new QPushButton(QStringLiteral("取消(&C)"), this);
    SP_Exit->setObjectName(QStringLiteral("SP_Exit"));
    SP_Exit->setFlat(true);
    SP_Exit->setAutoDefault(false);
    SP_Exit->setGeometry(220, 116, 80, 28);
    connect(SP_OK, &QPushButton::clicked, this, &TFrmLogin::SP_OKClick);
    connect(SP_Exit, &QPushButton::clicked, this, &TFrmLogin::SP_ExitClick);
    // Before it is shown: a frameless window placed later opens its boxes at the screen's corner.
    platform::CentreOnScreen(this);
}

void TFrmLogin::showEvent(QShowEvent* event) {
    ApplyFormLanguage(this);
    // Measured after the language has been applied, because the title's width depends on its text.
    // A title 101 pixels wide starts at x = (343 - 101) / 2 = 121.
    Label2->adjustSize();
    Label2->move((width() - Label2->width()) / 2, 16);
    // The cast gives null when the owner is gone or is not the main window; the blue look is then
    // used.
    auto* main = qobject_cast<TFrmMain*>(owner_.data());
    const SchemeLook look = lookOf(main ? main->Style() : QStringLiteral("Blue"));
    QPalette background = Image1->palette();
    background.setColor(QPalette::Window, look.background);
    Image1->setPalette(background);
    for (QWidget* w : {static_cast<QWidget*>(Label2), static_cast<QWidget*>(Label1),
                       static_cast<QWidget*>(SP_OK), static_cast<QWidget*>(SP_Exit)}) {
        QPalette p = w->palette();
        p.setColor(QPalette::WindowText, look.text);
        p.setColor(QPalette::ButtonText, look.text);
        w->setPalette(p);
    }
    U_Pass->setFocus();
    QDialog::showEvent(event);
}

void TFrmLogin::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        SP_OK->click();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        // QDialog's own Escape handling would reject at once and leave the typed password in the
        // field; the click goes through SP_ExitClick, which clears it.
        SP_Exit->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TFrmLogin::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress && windowHandle()) {
        const auto* press = static_cast<QMouseEvent*>(event);
        // Image1 starts at the dialog's origin, so its local y is also the dialog's: 29 is still
        // caption, 30 is not. The title label counts over its full height.
        const bool onTitle =
            watched == Label2 || (watched == Image1 && press->position().y() < kCaptionHeight);
        // The window system takes over the drag when startSystemMove succeeds. If it refuses, the
        // press goes on to the normal handling.
        if (onTitle && press->button() == Qt::LeftButton && windowHandle()->startSystemMove()) return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TFrmLogin::SP_OKClick() {
    if (CheckAdminPassword(U_Pass->text())) {
        // Set before accept(), so that whoever reacts to the dialog's closing already reads the
        // right result.
        accepted_ = true;
        U_Pass->clear();
        accept();
        return;
    }
    ++wrongEntries_;
    // The first wrong entry gives 1 % 3 = 1 and reports two tries left, the second reports one,
    // and the third gives 0 and falls through to the final message.
    if (wrongEntries_ % kTries != 0) {
        platform::InfoBox(
            InfoCaption,
            FillText(
                GetLangText(QStringLiteral("Resource"), QStringLiteral("ErrorPwd"),
                            QStringLiteral("管理员密码输入错误，还有 %d 次机会，\\r\\n请重新输入您的密码！")),
                {QString::number(kTries - wrongEntries_)}),
            this);
        U_Pass->setFocus();
        return;
    }
    platform::InfoBox(InfoCaption,
                      GetLangText(QStringLiteral("Resource"), QStringLiteral("AutoExitSystem"),
                                  QStringLiteral("管理员密码输入错误，系统终止运行！")),
                      this);
    U_Pass->clear();
    reject();
}

void TFrmLogin::SP_ExitClick() {
    U_Pass->clear();
    reject();
}

} // namespace polldesk
