// Tests where the administrator login and its boxes open.
#include "TempAppFolder.h"
#include "WindowPlace.h"
#include "app/Globals.h"
#include "settings/UnitLogin.h"

#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace polldesk;

// The frameless login is made in the middle of the screen, where it opens, so that a window
// manager places it there from the start; its boxes open over it, with the login as their parent.
TEST(PolldeskLoginTest, TheLoginAndItsBoxesOpenInTheMiddleOfTheScreen) {
    const TempAppFolder folder;
    Settings = SettingsGlobals{};
    QWidget hiddenMain;
    TFrmLogin login(&hiddenMain);
    const NativeWindowPlace place(&login);
    login.show();
    place.expectMadeInTheMiddle();

    SeenBox seen;
    ReadNextBox(seen);
    login.findChild<QLineEdit*>("U_Pass")->setText("wrong");
    login.findChild<QPushButton*>("SP_OK")->click();
    ExpectInfoBoxOver(seen, &login, "系统提示",
                      "管理员密码输入错误，还有 2 次机会，\r\n请重新输入您的密码！");
}
