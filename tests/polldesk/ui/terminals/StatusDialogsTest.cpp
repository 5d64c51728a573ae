// The state-name dialog and the state-switch dialog against simulated terminals.
#include "MainWindowFixture.h"
#include "Schema.h"
#include "UiTestSupport.h"
#include "app/Globals.h"
#include "link/Frame.h"
#include "link/Link.h"
#include "terminal/Identity.h"
#include "terminals/UnitSetStatus.h"
#include "terminals/UnitStatus.h"

#include <QComboBox>
#include <QPushButton>
#include <QSqlTableModel>
#include <QTableView>
#include <QTimeEdit>

using namespace polldesk;
using namespace tallydb;

namespace {

// Covers two dialogs that the main window opens: one edits the names of the 16 attendance states
// and sends them to the checked terminals, the other reads and writes a terminal's state-switch
// entries. The helpers arm a callback, open the dialog and close it if the callback left it open.
// The names are edited in the `Status` table through `QryStatus` and reach the global
// `StatusCache` when the dialog closes; the switch dialog fills its state list from that cache.
class StatusDialogsTest : public MainWindowTest {
protected:
    void openStates(const std::function<void(TFrmStatus&)>& act) {
        WhenModal([&](QWidget* w) {
            auto* dialog = qobject_cast<TFrmStatus*>(w);
            ASSERT_NE(dialog, nullptr);
            act(*dialog);
            if (dialog->isVisible()) dialog->reject();
        });
        window->S_StateClick();
    }
    void openSwitch(const std::function<void(TFrmSetStatus&)>& act) {
        WhenModal([&](QWidget* w) {
            auto* dialog = qobject_cast<TFrmSetStatus*>(w);
            ASSERT_NE(dialog, nullptr);
            act(*dialog);
            if (dialog->isVisible()) dialog->S_Exit->click();
        });
        window->S_StatusClick();
    }
    // Edits a cell of the grid as the operator does.
    static void edit(TFrmStatus& d, int state, int column, const QString& text) {
        // A failed ASSERT leaves `edit` and not the test, so a refused edit is reported and the
        // steps after it still run.
        QSqlTableModel* m = d.QryStatus;
        ASSERT_TRUE(m->setData(m->index(state, column), text));
    }
    static QStringList sentNames(const SimTerminal& sim) {
        std::array<uint8_t, 161> list{};
        std::copy(sim.state->stateList.begin(), sim.state->stateList.end(), list.begin());
        return StateNames(list);
    }
};

} // namespace

TEST_F(StatusDialogsTest, CaptionsAreSentUpToTheFirstUnsetStateAndCutToTenBytes) {
    SimTerminal& sim = addSim(1, "R8");
    addTerminalRow("1", "A", sim);
    reloadList();
    openStates([&](TFrmStatus& d) {
        EXPECT_EQ(d.QryStatus->rowCount(), 16);
        EXPECT_FALSE(d.QryStatus->flags(d.QryStatus->index(0, 0)) & Qt::ItemIsEditable);
        edit(d, 0, 2, "上班");
        edit(d, 1, 2, "下班");
        // State 2 stays unset, so the list that is sent ends after two names although state 3 has
        // one.
        edit(d, 3, 2, "加班");
        d.S_Set->click();
        EXPECT_FALSE(d.isVisible());
    });
    // The first byte of the list is the number of names, here the two before the gap.
    EXPECT_EQ(sim.state->stateList[0], 2);
    EXPECT_EQ(sentNames(sim), (QStringList{"上班", "下班"}));
    EXPECT_TRUE(memoTexts().contains("1[A]设置终端状态列表成功"));
    EXPECT_EQ(window->StatusPanelText(), "设置终端状态列表完成");
    // Closing refreshed the cache the download and the switch dialog use.
    EXPECT_EQ(StatusCache[3].StatusText, "加班");

    openStates([&](TFrmStatus& d) {
        edit(d, 0, 2, "ABCDEFGHIJKLM");
        d.S_Set->click();
    });
    EXPECT_EQ(sentNames(sim).value(0), "ABCDEFGHIJ");

    openStates([&](TFrmStatus& d) {
        edit(d, 0, 2, "");
        d.S_Set->click();
    });
    EXPECT_EQ(sim.state->stateList[0], 0);
}

TEST_F(StatusDialogsTest, ClosingReseedsMissingRowsAndNeedsNoCheckedTerminal) {
    // The dialog shows the 14 rows that are left. The missing two return when it closes, with the
    // seed values checked below, and the edit made to another row is kept.
    exec("DELETE FROM Status WHERE Statusid IN (1, 7)");
    openStates([&](TFrmStatus& d) {
        EXPECT_EQ(d.QryStatus->rowCount(), 14);
        edit(d, 0, 1, "X");
        d.S_Set->click(); // no terminal: the batch setter's box
    });
    EXPECT_EQ(messages.boxes, QStringList{"尚未选择考勤机！"});
    EXPECT_EQ(count("SELECT COUNT(*) FROM Status"), 16);
    EXPECT_EQ(
        count("SELECT COUNT(*) FROM Status WHERE Statusid = 1 AND StatusChar = 'O' AND StatusText = '1'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Status WHERE Statusid = 7 AND StatusChar = '7'"), 1);
    EXPECT_EQ(StatusCache[0].StatusChar, "X");
}

TEST_F(StatusDialogsTest, SwitchEntryIsReadFromTheFirstAndWrittenToEveryCheckedTerminal) {
    window->S_StatusClick();
    EXPECT_EQ(messages.boxes, QStringList{"尚未选择考勤机！"});

    SimTerminal& first = addSim(1, "R8");
    SimTerminal& second = addSim(2, "R8");
    SimTerminal& old = addSim(3, "KR700"); // no state switch
    addTerminalRow("1", "A", first);
    addTerminalRow("2", "B", second);
    addTerminalRow("3", "C", old);
    reloadList();
    StatusCache[2].StatusText = "加班";
    // Entry 4 belongs to index 3 of `C_sn`, since the entries used here count from 1 and the list
    // from 0.
    auto& entry = first.state->switches[4];
    // Each day takes four bytes, the hour and minute of two times. Day 0 is 7, 30, 17, 30, and the
    // first hour grows by one a day, so day 6 starts at 13:30. Picker 13 is the second time of day
    // 6, 17:30.
    for (int i = 0; i < 28; ++i)
        entry.week[size_t(i)] = uint8_t(i % 4 == 0 ? 7 + i / 4 : i % 4 == 2 ? 17 : 30);
    entry.state = 2;

    openSwitch([&](TFrmSetStatus& d) {
        EXPECT_EQ(d.C_Status->count(), 16);
        EXPECT_EQ(d.C_Status->itemText(2), "加班");
        // Nothing chosen: neither button does anything.
        d.S_Get->click();
        d.S_Set->click();
        EXPECT_EQ(first.terminal.received().size(), 0u);

        d.C_sn->setCurrentIndex(3);
        d.S_Get->click();
        EXPECT_EQ(d.C_Status->currentIndex(), 2);
        EXPECT_EQ(d.DayPickers[0]->time(), QTime(7, 30));
        EXPECT_EQ(d.DayPickers[13]->time(), QTime(17, 30));

        d.DayPickers[0]->setTime(QTime(6, 15));
        d.C_Status->setCurrentIndex(5);
        d.S_Set->click();
        // Sending leaves this dialog open, whereas the state-name dialog closes after it.
        EXPECT_TRUE(d.isVisible());
    });
    EXPECT_TRUE(memoTexts().contains("1[A]获取考勤状态切换设置成功"));
    for (SimTerminal* sim : {&first, &second}) {
        EXPECT_EQ(sim->state->switches[4].state, 5);
        EXPECT_EQ(sim->state->switches[4].week[0], 6);
        EXPECT_EQ(sim->state->switches[4].week[1], 15);
    }
    EXPECT_TRUE(memoTexts().contains("3[C]该机型无此功能KR700"));
    EXPECT_EQ(old.requests(Cmd::SetStatusSwitch), 0);
    // `count` compares whole lines, so this finds a success line that lacks the terminal's
    // caption.
    EXPECT_EQ(memoTexts().count("设置考勤状态切换成功"), 0);
    EXPECT_EQ(memoTexts().count("1[A]设置考勤状态切换成功"), 1);
}

TEST_F(StatusDialogsTest, AReplyThatIsNoTimeLeavesTheDialogAsItWas) {
    SimTerminal& sim = addSim(1, "R8");
    addTerminalRow("1", "A", sim);
    reloadList();
    // Hour 24 is outside 0 to 23, so the reply holds no valid time. The picker set to 9:09 below
    // would reveal values taken over in part.
    sim.state->switches[1].week[0] = 24;
    openSwitch([&](TFrmSetStatus& d) {
        d.C_sn->setCurrentIndex(0);
        d.DayPickers[1]->setTime(QTime(9, 9));
        d.S_Get->click();
        EXPECT_EQ(d.DayPickers[1]->time(), QTime(9, 9));
        EXPECT_EQ(d.C_Status->currentIndex(), -1);
    });
    EXPECT_EQ(memoTexts().last(), "1[A]获取考勤状态切换设置失败");
}

TEST_F(StatusDialogsTest, ReadingFromAModelWithoutTheSwitchSaysSo) {
    SimTerminal& old = addSim(1, "KR700");
    addTerminalRow("1", "C", old);
    reloadList();
    openSwitch([&](TFrmSetStatus& d) {
        d.C_sn->setCurrentIndex(0);
        d.S_Get->click();
        EXPECT_TRUE(d.S_Get->isEnabled());
    });
    EXPECT_EQ(memoTexts().last(), "1[C]该机型无此功能KR700");
    // The model is checked before anything is sent, so the terminal never sees the request.
    EXPECT_EQ(old.requests(Cmd::GetStatusSwitch), 0);
    EXPECT_FALSE(LinkOpenFlag);
}
