// Tests where the administrator login and its boxes open, and what its password edits show.
#include "TempAppFolder.h"
#include "WindowPlace.h"
#include "app/Globals.h"
#include "settings/UnitLogin.h"
#include "settings/UnitSetpwd.h"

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

// Every password edit of the login and of the password dialog shows '*' for each character.
TEST(PolldeskLoginTest, PasswordEditsShowAStarForEveryCharacter) {
    const TempAppFolder folder;
    Settings = SettingsGlobals{};
    QWidget hiddenMain;
    TFrmLogin login(&hiddenMain);
    TFrmSetPwd change;
    const struct {
        QWidget* window;
        std::vector<const char*> edits;
    } cases[] = {{&login, {"U_Pass"}}, {&change, {"OldPass", "NewPass", "RePass"}}};
    for (const auto& c : cases) {
        c.window->show();
        for (const char* name : c.edits) {
            auto* edit = c.window->findChild<QLineEdit*>(name);
            ASSERT_TRUE(edit) << name;
            edit->setText("pa55");
            EXPECT_EQ(edit->displayText(), "****") << name;
            EXPECT_EQ(edit->text(), "pa55") << name;
        }
        c.window->close();
    }
}
