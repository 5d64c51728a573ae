// Tests where the administrator login and its boxes open.
#include "QtPrinters.h"
#include "TempAppFolder.h"
#include "WindowPlace.h"
#include "app/Globals.h"
#include "settings/UnitLogin.h"

#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <gtest/gtest.h>

using namespace polldesk;

// The frameless login is made in the middle of the screen, where it opens, so that a window
// manager places it there from the start; its boxes open over it, with the login as their parent.
TEST(PolldeskLoginTest, TheLoginAndItsBoxesOpenInTheMiddleOfTheScreen) {
    const TempAppFolder folder;
    Settings = SettingsGlobals{};
    TFrmLogin login(nullptr);
    const NativeWindowPlace place(&login);
    login.show();
    ASSERT_FALSE(place.made.isNull());
    EXPECT_EQ(place.made, login.geometry());
    EXPECT_LE(
        (login.frameGeometry().center() - login.screen()->availableGeometry().center()).manhattanLength(), 2);

    SeenBox seen;
    ReadNextBox(seen);
    login.findChild<QLineEdit*>("U_Pass")->setText("wrong");
    login.findChild<QPushButton*>("SP_OK")->click();
    ASSERT_TRUE(seen.opened);
    EXPECT_EQ(seen.parent, &login);
    EXPECT_EQ(seen.icon, QMessageBox::Question);
    EXPECT_EQ(seen.buttons, QMessageBox::Ok);
    EXPECT_EQ(seen.byDefault, QMessageBox::Ok);
    EXPECT_EQ(seen.caption, "系统提示");
    EXPECT_EQ(seen.text, "管理员密码输入错误，还有 2 次机会，\r\n请重新输入您的密码！");
    EXPECT_TRUE(login.frameGeometry().contains(seen.frame.center()));
}
