// The login dialog: an operator name and password, three wrong passwords end it.
#include "app/UnitLogin.h"

#include "DialogParts.h"
#include "MessageBox.h"
#include "app/LangCaptions.h"
#include "app/OfficeGlobals.h"
#include "app/OfficeLang.h"
#include "app/OfficeSettings.h"

#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

namespace rotaworks {

// Shows a frameless login window and passes each name and password to check_, whose result decides
// whether the dialog closes or stays open for another try. Prepare belongs before the first show:
// it picks one of two name fields that share the same place, and useList_ carries that choice to
// showEvent and SP_OKClick. The event filter gives Enter, Escape and mouse dragging their meaning,
// while keyPressEvent catches what the fields leave over. LoggedIn() turns true only on the
// accepted path.
TFrmLogin::TFrmLogin(QSqlDatabase db, uint16_t legacyKey, QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint), db_(std::move(db)), check_(legacyKey) {
    setObjectName(QStringLiteral("FrmLogin"));
    setWindowTitle(QStringLiteral("系统登录..."));
    // Positions below are absolute within this fixed area and no layout adjusts them, so a longer
    // caption has to fit the width given to its control.
    setFixedSize(384, 227);
    // Created first and so stacked beneath the other children: it fills the window as background
    // without covering the fields, and receives the mouse presses that drag the window.
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, 384, 227);
    Image1->setScaledContents(true);
    Image1->setStyleSheet(QStringLiteral("background: #dfe8f6; border: 1px solid #7a96c2;"));
    M_name = new QLabel(QStringLiteral("管理员姓名:"), this);
    M_name->setObjectName(QStringLiteral("M_name"));
    M_name->setGeometry(70, 80, 90, 22);
    M_Password = new QLabel(QStringLiteral("管理员密码:"), this);
    M_Password->setObjectName(QStringLiteral("M_Password"));
    M_Password->setGeometry(70, 118, 90, 22);
    U_name = new QLineEdit(this);
    U_name->setObjectName(QStringLiteral("U_name"));
    U_name->setGeometry(165, 80, 150, 22);
    U_name_cmb = new QComboBox(this);
    U_name_cmb->setObjectName(QStringLiteral("U_name_cmb"));
    U_name_cmb->setGeometry(165, 80, 150, 22);
    U_Pass = new QLineEdit(this);
    U_Pass->setObjectName(QStringLiteral("U_Pass"));
    platform::StarPasswordEdit(U_Pass);
    U_Pass->setGeometry(165, 118, 150, 22);
    SP_OK = new QPushButton(QStringLiteral("确定(&O)"), this);
    SP_OK->setObjectName(QStringLiteral("SP_OK"));
    SP_OK->setGeometry(110, 170, 80, 26);
    // Push buttons in a QDialog react to Enter by default. With this off on both, Enter in the
    // fields follows eventFilter alone.
    SP_OK->setAutoDefault(false);
    SP_Exit = new QPushButton(QStringLiteral("取消(&C)"), this);
    SP_Exit->setObjectName(QStringLiteral("SP_Exit"));
    SP_Exit->setGeometry(210, 170, 80, 26);
    SP_Exit->setAutoDefault(false);
    connect(SP_OK, &QPushButton::clicked, this, &TFrmLogin::SP_OKClick);
    connect(SP_Exit, &QPushButton::clicked, this, &QDialog::reject);
    for (QWidget* w : {static_cast<QWidget*>(U_name), static_cast<QWidget*>(U_name_cmb),
                       static_cast<QWidget*>(U_Pass), static_cast<QWidget*>(Image1)})
        w->installEventFilter(this);
    // Before it is shown: a frameless window placed later opens its boxes and name list at the
    // screen's corner.
    platform::CentreOnScreen(this);
}

void TFrmLogin::Prepare(const QString& loginType, const QStringList& names) {
    useList_ = loginType == QLatin1String("1");
    U_name->setVisible(!useList_);
    U_name_cmb->setVisible(useList_);
    // Emptied in both modes, so a repeated call does not add the names twice.
    U_name_cmb->clear();
    if (!useList_) return;
    U_name_cmb->addItems(names);
    // Adding names to an empty list selects the first one; -1 takes that back when no name
    // matches, so the operator has to choose. For "Li", "admin" the index becomes 1.
    int admin = -1;
    for (int i = 0; i < names.size(); ++i)
        if (names.at(i).toUpper() == QLatin1String("ADMIN")) admin = i;
    U_name_cmb->setCurrentIndex(admin);
}

void TFrmLogin::showEvent(QShowEvent* event) {
    ApplyFontSet(this);
    const QString picture = ExeDir() + QStringLiteral("pngbmp/login.png");
    // Without the picture file the plain background from the constructor stays.
    if (QFile::exists(picture)) Image1->setPixmap(QPixmap(picture));
    const QString section = QStringLiteral("FrmLogin");
    ApplyWindowCaption(this, section);
    ApplyControlCaptions(this, section);
    QDialog::showEvent(event);
    (useList_ ? static_cast<QWidget*>(U_name_cmb) : U_name)->setFocus();
}

void TFrmLogin::SP_OKClick() {
    const QString name = useList_ ? U_name_cmb->currentText() : U_name->text();
    const QString res = QStringLiteral("Resource");
    QString error;
    // One click is one attempt. check_ is a member, so its count of tries lasts from click to
    // click while the dialog exists.
    switch (check_.attempt(db_, name, U_Pass->text(), &error)) {
    case TLoginCheck::Result::Accepted:
        // Set before accept(), so that LoggedIn() is already true for whoever reacts to the dialog
        // closing.
        accepted_ = true;
        U_Pass->clear();
        accept();
        return;
    case TLoginCheck::Result::UnknownName:
        platform::InfoBox(
            MainSettings.MsgCaption1,
            GetLangText(res, QStringLiteral("ErrorSystemUser"), QStringLiteral("管理员输入错误！")), this);
        if (useList_) {
            U_name_cmb->setFocus();
        } else {
            // Selected so that the next key typed replaces the wrong name; the list needs only the
            // focus.
            U_name->selectAll();
            U_name->setFocus();
        }
        return;
    case TLoginCheck::Result::WrongPassword:
        platform::InfoBox(
            MainSettings.MsgCaption1,
            FillText(
                GetLangText(res, QStringLiteral("ErrorPwd"),
                            QStringLiteral("管理员密码输入错误，还有 %d 次机会，\\r\\n请重新输入您的密码！")),
                {QString::number(check_.remaining())}),
            this);
        U_Pass->setFocus();
        return;
    case TLoginCheck::Result::TooManyTries:
        U_Pass->clear();
        platform::InfoBox(MainSettings.MsgCaption1,
                          GetLangText(res, QStringLiteral("AutoExitSystem"),
                                      QStringLiteral("管理员密码输入错误，系统终止运行！")),
                          this);
        // accepted_ is still false here, so LoggedIn() tells the caller that the login failed.
        reject();
        return;
    // The dialog stays open with its entries, so the same login can be tried again.
    case TLoginCheck::Result::DatabaseError:
        platform::ErrorBox(MainSettings.MsgCaption1, error, this);
        return;
    }
}

// Sees events of the four widgets registered in the constructor before they do. Returning true
// ends the event there; whatever is not handled goes on to the widget as usual.
bool TFrmLogin::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter && (watched == U_name || watched == U_name_cmb)) {
            U_Pass->setFocus();
            return true;
        }
        if (enter && watched == U_Pass) {
            // Goes through the button's click, so keyboard and mouse share one path into
            // SP_OKClick.
            SP_OK->click();
            return true;
        }
        if (key->key() == Qt::Key_Escape && watched == U_Pass) {
            SP_Exit->click();
            return true;
        }
    } else if (watched == Image1 && event->type() == QEvent::MouseButtonPress) {
        // Keeps the distance from the window's corner to the pointer. With the window at (400,
        // 300) and a press at (450, 320) it is (50, 20); a move to (460, 330) then puts the corner
        // at (410, 310).
        dragFrom_ = static_cast<QMouseEvent*>(event)->globalPosition().toPoint() - frameGeometry().topLeft();
        return true;
    } else if (watched == Image1 && event->type() == QEvent::MouseMove) {
        // A label without mouse tracking gets moves only while a button is held, so dragFrom_ has
        // been set by the press.
        move(static_cast<QMouseEvent*>(event)->globalPosition().toPoint() - dragFrom_);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TFrmLogin::keyPressEvent(QKeyEvent* event) {
    // Enter belongs to the fields (above); Escape cancels wherever the focus is.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return;
    // The base class turns Escape into reject().
    QDialog::keyPressEvent(event);
}

} // namespace rotaworks
