// Tests that every way into a window, in the main window and inside the other windows, checks the
// right that the window's menu entry checks: an operator without it opens nothing.
#include "OpsFixture.h"
#include "app/Rights.h"
#include "employees/UnitUser.h"
#include "schedules/UnitUclass.h"
#include "statistics/UnitCheck.h"
#include "statistics/UnitGroup.h"
#include "widgets/Dialogs.h"

#include <QAction>
#include <functional>

using namespace rotaworks;

namespace {

// Runs each listed way into a window twice, first without its right and then with all rights. The
// first run must give one information message and open nothing; the second must open exactly the
// named window without a message. SetUp installs a modal runner that writes each dialog's class
// name into opened instead of showing it, so no run waits for a user.
class EntryRightsTest : public OpsTest {
protected:
    void SetUp() override {
        OpsTest::SetUp();
        login(addOperator("王", "", AllRights(), DeptItem(dept("总公司", 0))));
        setModalRunner([this](QDialog& d) {
            // The class name carries its namespace; the part after the last "::" is what the table
            // lists, as in TFrmGroup.
            opened << QString::fromLatin1(d.metaObject()->className()).section("::", -1);
            return int(QDialog::Rejected);
        });
    }
    QStringList opened;
};

// Every right but `position`.
QString without(int position) {
    // Rights count from 1 and the string from 0, so without(13) puts the N at index 12. The
    // position must lie between 1 and the length of AllRights().
    QString rights = AllRights();
    rights[position - 1] = 'N';
    return rights;
}

} // namespace

TEST_F(EntryRightsTest, EveryWayIntoAWindowInsideTheWindowsChecksItsRight) {
    const struct {
        const char* entry;
        int right;
        const char* window;
        std::function<void(TDM&)> use;
    } entries[] = {
        {"员工维护 导入(&I)", 13, "TFrmInUser",
         [](TDM& dm) {
             TFrmUser form(dm);
             form.show();
             form.T_In->trigger();
         }},
        {"员工排班 班次设定", 5, "TFrmClass",
         [](TDM& dm) {
             TFrmUclass form(dm);
             form.show();
             form.T_ShiftClick();
         }},
        {"统计报表 忘记签到/签退处理", 11, "TFrmFInout",
         [](TDM& dm) {
             TFrmCheck form(dm);
             form.FormShow();
             form.N102Click();
         }},
        {"统计报表 集体迟到/早退处理", 12, "TFrmGroup",
         [](TDM& dm) {
             TFrmCheck form(dm);
             // TFrmCheck reaches the group window through this hook, so the test supplies one that
             // goes through RunModal and thus the recorder.
             form.OpenGroupWindow = [&dm](QWidget* owner) {
                 TFrmGroup group(dm, owner);
                 RunModal(group);
             };
             form.FormShow();
             form.N103Click();
         }},
        {"统计报表 员工公出/请假", 10, "TFrmFree",
         [](TDM& dm) {
             TFrmCheck form(dm);
             form.FormShow();
             form.N52Click();
         }},
        {"统计报表 记录修改日志", 7, "TFrmRLog",
         [](TDM& dm) {
             TFrmCheck form(dm);
             form.FormShow();
             form.N105Click();
         }},
    };
    for (const auto& e : entries) {
        SCOPED_TRACE(e.entry);
        messages.boxes.clear();
        messages.kinds.clear();
        opened.clear();
        // Changed after the login, so the check has to read CZY at the moment of use.
        CZY.Authority = without(e.right);
        e.use(*dm);
        EXPECT_TRUE(opened.isEmpty()) << opened.join(",").toStdString();
        EXPECT_EQ(messages.boxes, QStringList({"您没有该功能的使用权限，请与管理员联系！"}));
        EXPECT_EQ(messages.kinds, std::vector<platform::MsgKind>({platform::MsgKind::Info}));

        // With the right the same way opens the window.
        messages.boxes.clear();
        CZY.Authority = AllRights();
        // Builds a new form, so nothing is left from the refused run.
        e.use(*dm);
        EXPECT_EQ(opened, QStringList({e.window}));
        EXPECT_TRUE(messages.boxes.isEmpty()) << messages.boxes.join("|").toStdString();
    }
}
