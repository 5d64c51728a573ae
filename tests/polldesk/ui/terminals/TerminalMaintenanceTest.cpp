// Adding, changing and deleting terminals through the dialog `TFrmNew` and the main window.
#include "MainWindowFixture.h"
#include "QtPrinters.h"
#include "UiTestSupport.h"
#include "app/Globals.h"
#include "link/Frame.h"
#include "terminal/MachineInfo.h"
#include "terminals/TerminalList.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace polldesk;

namespace {
// Adds, changes and deletes terminals through the dialog and the main window, then compares the
// record in `FingerClient` with the item in the list. `WhenModal` is armed before the main
// window's method is called, because the dialog is worked on while that call is still running.
// Widgets are reached by object name through `child`, and `row` reads a stored record by its
// number. Rows inserted with `addTerminalRow` reach the list through `reloadList`, whereas a
// terminal added in the dialog appears there at once.
const QString kTaken = "机器编号或机器序号已经存在！";

class TerminalMaintenanceTest : public MainWindowTest {
protected:
    // A missing widget is reported by its name, but `EXPECT_TRUE` does not end the test, so the
    // caller still gets the null pointer.
    template <typename T> static T* child(QWidget* dialog, const char* name) {
        T* w = dialog->findChild<T*>(name);
        EXPECT_TRUE(w) << name;
        return w;
    }
    static void setText(QWidget* dialog, const char* name, const QString& text) {
        child<QLineEdit>(dialog, name)->setText(text);
    }
    static void ok(QWidget* dialog) { child<QPushButton>(dialog, "S_OK")->click(); }
    static void cancel(QWidget* dialog) { child<QPushButton>(dialog, "S_Exit")->click(); }
    // Returns the query already standing on its record, so callers read `value(0)` to `value(7)`
    // in the order of the SELECT. The number is bound as text, since a terminal number may also be
    // one like "abc".
    QSqlQuery row(const QString& number) {
        QSqlQuery q(dm.Database());
        q.prepare(
            "SELECT Clientid, ClientName, LinkMode, IPaddress, Baudrate, Floorid, RecStatus, MachineType "
            "FROM FingerClient WHERE ClientNumber = ?");
        q.addBindValue(number);
        EXPECT_TRUE(q.exec());
        EXPECT_TRUE(q.next()) << number.toStdString();
        return q;
    }
};
} // namespace

TEST_F(TerminalMaintenanceTest, ProposalIsTheNumericMaximumPlusOne) {
    QStringList proposal;
    WhenModal([&](QWidget* dialog) {
        proposal << child<QLineEdit>(dialog, "E_ID")->text() << child<QLineEdit>(dialog, "E_Name")->text()
                 << child<QLineEdit>(dialog, "E_SID")->text()
                 << QString::number(child<QComboBox>(dialog, "E_Group")->currentIndex());
        cancel(dialog);
    });
    window->S_AddCClick();
    EXPECT_EQ(proposal, (QStringList{"1", "1", "1", "0"}));

    // Compared as text, 9 would come after 10 and abc after both. The proposal 11 shows that the
    // numbers are compared as numbers and abc is passed over. Group 3 is that of terminal 10, the
    // highest, not that of the row added last.
    addTerminalRow("9", "Nine", 9, LinkTcpClient, "10.0.0.9", 4);
    addTerminalRow("10", "Ten", 10, LinkTcpClient, "10.0.0.10", 3);
    addTerminalRow("abc", "Text", 11, LinkTcpClient, "10.0.0.11", 1);
    proposal.clear();
    WhenModal([&](QWidget* dialog) {
        proposal << child<QLineEdit>(dialog, "E_ID")->text()
                 << QString::number(child<QComboBox>(dialog, "E_Group")->currentIndex());
        cancel(dialog);
    });
    // The list was not reloaded after the inserts, so the proposal has to come from the table.
    window->S_AddCClick();
    EXPECT_EQ(proposal, (QStringList{"11", "3"}));
}

TEST_F(TerminalMaintenanceTest, TakenNumberOrIdKeepsTheDialogOpen) {
    addTerminalRow("1", "One", 101, LinkTcpClient, "10.0.0.1");
    reloadList();
    QList<bool> open;
    WhenModal([&](QWidget* dialog) {
        // The first pair joins the taken number with a free id, the second a free number with the
        // taken id; either clash alone is enough to refuse.
        for (const auto& [number, id] : {std::pair{"1", "500"}, std::pair{"2", "101"}}) {
            setText(dialog, "E_ID", number);
            setText(dialog, "E_SID", id);
            setText(dialog, "E_Name", "New");
            ok(dialog);
            open << dialog->isVisible();
            EXPECT_EQ(messages.boxes.last(), kTaken);
        }
        setText(dialog, "E_Name", "");
        ok(dialog);
        EXPECT_EQ(messages.boxes.last(), "终端信息输入不完整！");
        cancel(dialog);
    });
    window->S_AddCClick();
    EXPECT_EQ(open, (QList<bool>{true, true}));
    EXPECT_EQ(count("SELECT count(*) FROM FingerClient"), 1);
    EXPECT_EQ(window->TerminalCount(), 1);
}

struct LinkCase {
    const char* button;
    int linkMode;
    const char* address; // stored IPaddress (nullptr: NULL)
    const char* baud;    // stored Baudrate (nullptr: NULL)
};
// RB2 stores the address from `E_IP`. RB3 stores the index of `E_Com2` plus one, so index 2 gives
// "3", and the baud value "1". The other three store no address and "5".
const LinkCase kLinks[] = {
    {"RB1", 0, nullptr, "5"}, {"RB2", 1, "127.0.0.9", nullptr}, {"RB3", 2, "3", "1"},
    {"RB4", 3, nullptr, "5"}, {"RB5", 4, nullptr, "5"},
};

TEST_F(TerminalMaintenanceTest, LinkTypeDecidesAddressAndBaudRate) {
    int n = 0;
    for (const LinkCase& link : kLinks) {
        const QString number = QString::number(++n);
        WhenModal([&](QWidget* dialog) {
            setText(dialog, "E_ID", number);
            setText(dialog, "E_SID", QString::number(1000 + n));
            setText(dialog, "E_Name", "T" + number);
            // The address and the choice in `E_Com2` are filled in for every link type, so a NULL
            // in the record comes from the type and not from a field left blank.
            setText(dialog, "E_IP", "127.0.0.9");
            child<QComboBox>(dialog, "E_Com2")->setCurrentIndex(2);
            child<QComboBox>(dialog, "E_Group")->setCurrentIndex(1);
            child<QComboBox>(dialog, "E_ZT")->setCurrentIndex(2);
            child<QRadioButton>(dialog, link.button)->setChecked(true);
            ok(dialog);
        });
        window->S_AddCClick();
        QSqlQuery q = row(number);
        EXPECT_EQ(q.value(0).toLongLong(), 1000 + n) << link.button;
        EXPECT_EQ(q.value(2).toInt(), link.linkMode) << link.button;
        // NULL is tested apart from the text, because a NULL converts to an empty string and would
        // look like a stored blank.
        EXPECT_EQ(q.value(3).isNull(), link.address == nullptr) << link.button;
        if (link.address) {
            EXPECT_EQ(q.value(3).toString(), link.address) << link.button;
        }
        EXPECT_EQ(q.value(4).isNull(), link.baud == nullptr) << link.button;
        if (link.baud) {
            EXPECT_EQ(q.value(4).toString(), link.baud) << link.button;
        }
        EXPECT_EQ(q.value(5).toInt(), 1);
        EXPECT_EQ(q.value(6).toInt(), 2);
        EXPECT_EQ(q.value(7).toInt(), 2011);
        // The new item: checked, offline, selected; its baud-rate column as stored.
        const int item = window->TerminalCount() - 1;
        EXPECT_EQ(window->TerminalCaption(item), number + "[T" + number + "]");
        EXPECT_TRUE(window->TerminalChecked(item));
        EXPECT_EQ(window->TerminalList().SelectedItem(), item);
        EXPECT_EQ(window->TerminalSubItem(item, SubBaudRate), link.baud ? link.baud : "");
    }
    EXPECT_EQ(window->TerminalSubItem(2, SubAddress), "3");
    // The new terminals were tried at once and could not be reached.
    EXPECT_EQ(memoTexts().first(), "1[T1]连接不到机器");
    reloadList();
    // Item 1 is the RB2 terminal, whose stored baud rate is NULL. Its column was blank right after
    // adding, while loading the list from the table shows "5".
    EXPECT_EQ(window->TerminalSubItem(1, SubBaudRate), "5");
}

TEST_F(TerminalMaintenanceTest, AddedNetworkTerminalIsTestedAndGivesTheDeviceType) {
    SimTerminal& sim = addSim(77, "R8");
    WhenModal([&](QWidget* dialog) {
        setText(dialog, "E_ID", "5");
        setText(dialog, "E_SID", "77");
        setText(dialog, "E_Name", "Gate");
        child<QRadioButton>(dialog, "RB2")->setChecked(true);
        setText(dialog, "E_IP", sim.address);
        ok(dialog);
    });
    window->S_AddCClick();
    ASSERT_EQ(window->TerminalCount(), 1);
    EXPECT_EQ(itemImage(0), ImageOnline);
    EXPECT_EQ(window->TerminalSubItem(0, SubModel), "R8");
    // The device type follows from the model the terminal reported, R8; nothing in the dialog was
    // set for it.
    EXPECT_EQ(Settings.DeviceType, 5);
    EXPECT_EQ(sim.requests(Cmd::GetDeviceModel), 1);
}

TEST_F(TerminalMaintenanceTest, ChangingFindsTheRowByItsNumber) {
    addTerminalRow("1", "One", 101, LinkTcpClient, "10.0.0.1");
    addTerminalRow("2", "Two", 102, LinkTcpClient, "10.0.0.2");
    reloadList();
    // Changing works on the checked terminal and refuses more than one, so the first is unchecked
    // to leave terminal 2.
    window->TerminalList().SetChecked(0, false);

    // Another terminal's device id is refused; its own is kept.
    WhenModal([&](QWidget* dialog) {
        EXPECT_FALSE(child<QLineEdit>(dialog, "E_ID")->isEnabled());
        EXPECT_TRUE(child<QRadioButton>(dialog, "RB2")->isChecked());
        EXPECT_EQ(child<QLineEdit>(dialog, "E_IP")->text(), "10.0.0.2");
        setText(dialog, "E_SID", "101");
        ok(dialog);
        EXPECT_EQ(messages.boxes.last(), kTaken);
        EXPECT_TRUE(dialog->isVisible());
        // This id is in the table as well, in the record being changed. The check has to pass over
        // that record, or no terminal could be saved with its id unchanged.
        setText(dialog, "E_SID", "102");
        setText(dialog, "E_Name", "Second");
        child<QRadioButton>(dialog, "RB3")->setChecked(true);
        child<QComboBox>(dialog, "E_Com2")->setCurrentIndex(4);
        ok(dialog);
    });
    window->S_ModifyCClick();
    QSqlQuery q = row("2");
    EXPECT_EQ(q.value(1).toString(), "Second");
    EXPECT_EQ(q.value(3).toString(), "5");
    EXPECT_EQ(row("1").value(1).toString(), "One");
    EXPECT_EQ(window->TerminalCaption(1), "2[Second]");
    EXPECT_EQ(window->TerminalSubItem(1, SubLinkMode), "2");
    EXPECT_EQ(window->TerminalSubItem(1, SubAddress), "5");
    EXPECT_EQ(window->TerminalSubItem(1, SubBaudRate), "1");

    window->TerminalList().SetChecked(0, true);
    window->S_ModifyCClick();
    EXPECT_EQ(messages.boxes.last(), "请只选择一个考勤机！");
}

// A device id of ten digits (ids are 32 bits; the dialog types eight) shows whole and is kept by a
// change of the name.
TEST_F(TerminalMaintenanceTest, ChangingKeepsATenDigitDeviceId) {
    // 4000000000 exceeds 2147483647, the largest signed 32-bit number, so the stored id is read
    // with `toLongLong` below; `toInt` could not hold it.
    addTerminalRow("1", "One", 4000000000, LinkTcpClient, "10.0.0.1");
    reloadList();
    QString shown;
    WhenModal([&](QWidget* dialog) {
        shown = child<QLineEdit>(dialog, "E_SID")->text();
        setText(dialog, "E_Name", "Renamed");
        ok(dialog);
    });
    window->S_ModifyCClick();
    EXPECT_EQ(shown, "4000000000");
    QSqlQuery q = row("1");
    EXPECT_EQ(q.value(0).toLongLong(), 4000000000);
    EXPECT_EQ(q.value(1).toString(), "Renamed");
    EXPECT_EQ(window->TerminalSubItem(0, SubDeviceId), "4000000000");
}

TEST_F(TerminalMaintenanceTest, DeletingRemovesTerminalsAndAssignmentsButKeepsPunches) {
    for (int n = 1; n <= 4; ++n)
        addTerminalRow(QString::number(n), "T", 100 + n, LinkTcpClient, "10.0.0.1");
    for (int n = 1; n <= 4; ++n) {
        exec(QString("INSERT INTO UserPower (Userid, ClientNumber, PowerFlag) VALUES ('7', '%1', 0)").arg(n));
        exec(QString("INSERT INTO Checkinout (Userid, CheckTime, Sensorid) VALUES ('7', '2024-05-0%1 "
                     "08:00:00', '%1')")
                 .arg(n));
    }
    reloadList();
    // Item 2 is terminal number 3, the one that must survive together with its assignment.
    window->TerminalList().SetChecked(2, false);
    // The refusal is used up by the first `S_DelC`, which must delete nothing; the second one is
    // confirmed and goes ahead.
    messages.answers = {false};
    trigger("S_DelC");
    EXPECT_EQ(count("SELECT count(*) FROM FingerClient"), 4);
    trigger("S_DelC");
    EXPECT_EQ(messages.boxes.last(), "本操作将处理所有选择的机器：\n1[T]\n2[T]\n4[T]\n确定要继续吗？");
    EXPECT_EQ(count("SELECT count(*) FROM FingerClient"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM UserPower WHERE ClientNumber = '3'"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM UserPower"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM Checkinout"), 4);
    ASSERT_EQ(window->TerminalCount(), 1);
    EXPECT_EQ(window->TerminalCaption(0), "3[T]");
}

TEST_F(TerminalMaintenanceTest, NumberBoxesTakeOnlyDigits) {
    WhenModal([&](QWidget* dialog) {
        for (const char* name : {"E_ID", "E_SID"}) {
            auto* edit = child<QLineEdit>(dialog, name);
            edit->clear();
            // The letters and the dash are dropped, leaving 123. Backspace makes it 12, and six
            // more digits give the eight of 12456789.
            QTest::keyClicks(edit, "a1b2-3");
            QTest::keyClick(edit, Qt::Key_Backspace);
            QTest::keyClicks(edit, "456789");
            EXPECT_EQ(edit->text(), "12456789") << name;
        }
        cancel(dialog);
    });
    window->S_AddCClick();
}
