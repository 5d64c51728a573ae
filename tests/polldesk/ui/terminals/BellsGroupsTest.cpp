// The bell dialog and the door-period and group dialog against simulated terminals.
#include "IniFile.h"
#include "MainWindowFixture.h"
#include "UiTestSupport.h"
#include "app/Globals.h"
#include "link/Frame.h"
#include "terminals/TerminalList.h"
#include "terminals/UnitSetGroup.h"
#include "terminals/UnitSetRing.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QTreeWidget>

using namespace polldesk;

namespace {

// One simulated terminal of a model that has both bells and door groups, checked in the list. The
// tests drive the real dialogs and then look at the simulator's state and the stored file.
class BellsGroupsTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        bells = &addSim(1, "KR700");
        addTerminalRow("1", "Bell", *bells);
        reloadList();
    }
    // Sets up the handler first, then opens the dialog; the click returns when the dialog is
    // closed. A dialog that the action left open is closed here, while one already closed by its
    // OK button is left alone.
    void openRing(const std::function<void(TFrmSetRing&)>& act) {
        WhenModal([&](QWidget* w) {
            auto* dialog = qobject_cast<TFrmSetRing*>(w);
            // The assertion leaves just this handler, not the test, and keeps a null pointer from
            // being used below.
            ASSERT_NE(dialog, nullptr);
            act(*dialog);
            if (dialog->isVisible()) dialog->S_Exit->click();
        });
        window->S_SetRingClick();
    }
    void openGroup(const std::function<void(TFrmSetGroup&)>& act) {
        WhenModal([&](QWidget* w) {
            auto* dialog = qobject_cast<TFrmSetGroup*>(w);
            ASSERT_NE(dialog, nullptr);
            act(*dialog);
            if (dialog->isVisible()) dialog->S_Exit->click();
        });
        window->S_SetGroupClick();
    }
    // Days run from 1 to 7 and map to the boxes 0 to 6. All seven boxes are set each time, so no
    // day is left over from the previous bell.
    static void add(TFrmSetRing& d, const QString& time, std::initializer_list<int> days) {
        d.T_Ringtime->setText(time);
        for (int i = 0; i < 7; ++i)
            d.Days[size_t(i)]->setChecked(std::find(days.begin(), days.end(), i + 1) != days.end());
        d.S_Add->click();
    }
    static QStringList captions(const TFrmSetRing& d) {
        QStringList out;
        for (int i = 0; i < d.ListView1->topLevelItemCount(); ++i)
            out << d.ListView1->topLevelItem(i)->text(0) + "/" + d.ListView1->topLevelItem(i)->text(1);
        return out;
    }
    QString stored(const QString& section, const QString& key) {
        return platform::IniFile(folder.file("MachineInfo.dat")).readString(section, key, "<none>");
    }
    SimTerminal* bells = nullptr;
};

} // namespace

TEST_F(BellsGroupsTest, NoCheckedTerminalOpensNeitherDialog) {
    // The fixture's terminal has to be unchecked first. Each command then reports on its own,
    // which gives the same message twice.
    window->TerminalList().SetChecked(0, false);
    window->S_SetRingClick();
    window->S_SetGroupClick();
    EXPECT_EQ(messages.boxes, (QStringList{"尚未选择考勤机！", "尚未选择考勤机！"}));
}

TEST_F(BellsGroupsTest, AddingRefusesDuplicatesTheThirtyFirstAndNonTimes) {
    openRing([&](TFrmSetRing& d) {
        add(d, "08:30", {1, 2, 3, 4, 5});
        add(d, " 8:30", {7}); // the blank hour digit is another text
        add(d, "08:30", {6}); // same text, other days
        add(d, "25:00", {1}); // not a time of day
        add(d, "12:00", {});  // no weekday: mask 0
        // The second part is the weekday mask: day 7 is bit 0 and the days 1 to 5 are the bits 1
        // to 5, so Monday-style runs of 1 to 5 give 2+4+8+16+32 = 62.
        EXPECT_EQ(captions(d), (QStringList{"08:30/62", " 8:30/1", "12:00/0"}));
        // Just the repeated text is reported; "25:00" is dropped without a message.
        EXPECT_EQ(messages.boxes, QStringList{"该打铃时间设置重复！"});
        // Three bells are listed, so 27 more reach the limit of 30. The times go in steps of ten
        // minutes from 13:00 to 17:20 and repeat none of the earlier ones.
        for (int i = 0; i < 27; ++i)
            add(d, QStringLiteral("%1:%2").arg(13 + i / 6).arg(i % 6 * 10, 2, 10, QLatin1Char('0')), {1});
        EXPECT_EQ(d.ListView1->topLevelItemCount(), 30);
        add(d, "23:59", {1});
        EXPECT_EQ(d.ListView1->topLevelItemCount(), 30);
        EXPECT_EQ(messages.boxes.last(), "最多只能设置30个打铃时间！");

        // A click on a bell shows it; deleting asks first.
        d.ListView1->setCurrentItem(d.ListView1->topLevelItem(1));
        // Called by hand, since setting the current item is not a click.
        d.ListView1Click();
        EXPECT_EQ(d.T_Ringtime->text().trimmed(), "8:30");
        EXPECT_TRUE(d.Days[6]->isChecked());
        EXPECT_FALSE(d.Days[0]->isChecked());
        messages.answers = {false};
        d.S_Del->click();
        EXPECT_EQ(d.ListView1->topLevelItemCount(), 30);
        d.S_Del->click();
        EXPECT_EQ(d.ListView1->topLevelItemCount(), 29);
        EXPECT_EQ(messages.boxes.last(), " 确定要删除选择的打铃时间吗?");
    });
}

TEST_F(BellsGroupsTest, SendingClearsTheBellsNoLongerListedAndStoresTheList) {
    openRing([&](TFrmSetRing& d) {
        for (const char* t : {"07:00", "08:00", "09:00", "10:00", "11:00"})
            add(d, t, {1, 2, 3, 4, 5});
        d.S_OK->click();
    });
    // Slots count from 1 on the terminal and in the file, so the fifth bell is in slot 5.
    EXPECT_EQ(bells->state->bells[5].hour, 11);
    EXPECT_EQ(stored("RingTime", "RingTime5"), "11:00");

    openRing([&](TFrmSetRing& d) {
        EXPECT_EQ(d.ListView1->topLevelItemCount(), 5);
        // The slot after the last loaded bell: five were stored, so this is 6. It marks how far
        // the next sending has to clear.
        EXPECT_EQ(d.LoadedBellEnd, 6);
        // Removes the first bell twice, which takes out 07:00 and 08:00. The rest moves up: 09:00
        // to slot 1, 11:00 to slot 3, and the bell added next gets slot 4.
        for (int n = 0; n < 2; ++n) {
            d.ListView1->setCurrentItem(d.ListView1->topLevelItem(0));
            d.S_Del->click();
        }
        add(d, " 8:30", {7});
        d.S_OK->click();
        EXPECT_FALSE(d.isVisible());
    });
    const auto& b = bells->state->bells;
    EXPECT_EQ(b[1].hour, 9);
    EXPECT_EQ(b[4].hour, 8);
    EXPECT_EQ(b[4].minute, 30);
    EXPECT_EQ(b[4].mask, 1);
    EXPECT_EQ(b[5].hour + b[5].minute + b[5].mask, 0); // cleared
    EXPECT_EQ(b[6].mask, 0);
    // Four listed, then 5 and 6 cleared: up to the first slot the file had left empty.
    EXPECT_EQ(bells->requests(Cmd::SetRingTime), 5 + 6);
    // The bell was entered with a leading blank but reads back without it.
    EXPECT_EQ(stored("RingTime", "RingTime4"), "8:30");
    EXPECT_EQ(stored("RingTime", "RingTime5"), "");
    EXPECT_TRUE(memoTexts().contains("1[Bell]设置打铃时间成功"));
    EXPECT_EQ(window->StatusPanelText(), "设置打铃时间完成");
}

TEST_F(BellsGroupsTest, FileIsWrittenAlsoWhenTheRunIsCancelled) {
    // Refuses the question asked after OK, so no bell is sent, yet the list is already in the
    // file.
    messages.answers = {false};
    openRing([&](TFrmSetRing& d) {
        add(d, "06:45", {1});
        d.S_OK->click();
    });
    EXPECT_EQ(bells->requests(Cmd::SetRingTime), 0);
    EXPECT_EQ(stored("RingTime", "RingTime1"), "06:45");
}

TEST_F(BellsGroupsTest, ModelsWithoutTheFeatureAreSkippedWithTheirMarkKept) {
    SimTerminal& plain = addSim(2, "KR-S");
    addTerminalRow("2", "Plain", plain);
    reloadList();
    openGroup([&](TFrmSetGroup& d) {
        // A period has to be chosen, because applying without one does nothing and the skipped
        // model would never be reported.
        d.cbbSect->setCurrentIndex(0);
        d.S_ApplySect->click();
    });
    EXPECT_TRUE(memoTexts().contains("2[Plain]该机型无此功能KR-S"));
    EXPECT_EQ(plain.requests(Cmd::SetDoorTimeZone), 0);
    EXPECT_EQ(itemImage(1), ImageOffline); // as loaded, not marked
    EXPECT_EQ(itemImage(0), ImageOnline);
}

TEST_F(BellsGroupsTest, DoorPeriodsAndGroupsAreSentStoredAndLoaded) {
    openGroup([&](TFrmSetGroup& d) {
        for (QTimeEdit* p : d.DayPickers)
            EXPECT_EQ(p->time(), QTime(0, 0));
        d.S_ApplySect->click(); // no period chosen: nothing
        d.S_ApplyGrp->click();  // no group chosen: nothing
        // Looks at everything the terminal received, so not even a connection request may have
        // gone out.
        EXPECT_EQ(bells->terminal.received().size(), 0u);

        // Index 4 is period 5, which is also the number used on the terminal and in the file
        // section.
        d.cbbSect->setCurrentIndex(4);
        d.cbbSectChange();
        // The pickers alternate between start and end: even ones get 08:00 plus i minutes, odd
        // ones 18:00 plus i. The terminal stores hour and minute per picker, so byte 3 is the
        // minute of picker 1, and byte 27 that of picker 13, the end of the seventh day.
        for (size_t i = 0; i < 14; ++i)
            d.DayPickers[i]->setTime(QTime(i % 2 ? 18 : 8, int(i)));
        d.S_ApplySect->click();
        EXPECT_TRUE(d.isVisible());

        d.cbbGroup->setCurrentIndex(0); // group 2
        d.cbbGroupChange();
        // Index 0 of a slot means no period, so here the index equals the period number. Slots 1
        // and 2 get the periods 1 and 3, the other two stay empty, and the terminal holds 01 03 00
        // 00.
        d.GroupSlots[0]->setCurrentIndex(1);
        d.GroupSlots[1]->setCurrentIndex(3);
        d.S_ApplyGrp->click();
    });
    const auto& zone = bells->state->zones[5];
    EXPECT_EQ(zone[0], 8);
    EXPECT_EQ(zone[3], 1);
    EXPECT_EQ(zone[27], 13);
    EXPECT_EQ(stored("DoorTime5", "EndTime7"), "18:13:00");
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(bells->state->groups[2].data()), 4).toHex(),
              "01030000");
    EXPECT_EQ(stored("DoorGroup2", "DoorTimeID1"), "1");
    EXPECT_EQ(stored("DoorGroup2", "DoorTimeID2"), "3");
    EXPECT_EQ(stored("DoorGroup2", "DoorTimeID3"), "");
    EXPECT_TRUE(memoTexts().contains("1[Bell]设置组成功"));

    // Opened again: nothing chosen until a period or group is picked, which loads it.
    openGroup([&](TFrmSetGroup& d) {
        EXPECT_EQ(d.cbbSect->currentIndex(), -1);
        EXPECT_EQ(d.DayPickers[13]->time(), QTime(0, 0));
        d.cbbSect->setCurrentIndex(4);
        // Loading hangs on this handler: the picker still shows 00:00 before it and the stored
        // 18:13 after it.
        d.cbbSectChange();
        EXPECT_EQ(d.DayPickers[13]->time(), QTime(18, 13));
        d.cbbGroup->setCurrentIndex(0);
        d.cbbGroupChange();
        EXPECT_EQ(d.GroupSlots[1]->currentText(), "3");
        EXPECT_EQ(d.GroupSlots[2]->currentIndex(), 0);
    });
}
