// The terminal parameters dialog against simulated terminals.
#include "IniFile.h"
#include "MainWindowFixture.h"
#include "UiTestSupport.h"
#include "app/Globals.h"
#include "link/Frame.h"
#include "link/Link.h"
#include "terminal/MachineInfo.h"
#include "terminals/UnitSet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace polldesk;

namespace {

// Drives the terminal parameters dialog through the main window and compares what it shows and
// sends with the raw parameter blocks of simulated terminals. A typical test sets
// `Settings.DeviceType`, adds terminals, reloads the list and calls `open`, which works on the
// dialog while the main window's own call is still running. Reading is checked from block to
// widget, sending from widget back to block and to `MachineInfo.dat`. `Settings` and `MachineInfo`
// are globals, so what was assigned or linked before an opening decides what the dialog does.
class ParamsDialogTest : public MainWindowTest {
protected:
    // Opens the dialog; `act` works on it while it is shown, then the dialog is closed if still open.
    void open(const std::function<void(TFrmSet&)>& act) {
        // `ASSERT_NE` inside the callback leaves just the callback, so this flag carries the
        // failure out: it stays false if no dialog came or it had another type, and the check
        // after `S_SetClick` reports that.
        bool acted = false;
        WhenModal([&](QWidget* w) {
            auto* dialog = qobject_cast<TFrmSet*>(w);
            ASSERT_NE(dialog, nullptr);
            act(*dialog);
            acted = true;
            if (dialog->isVisible()) dialog->S_Exit->click();
        });
        window->S_SetClick();
        EXPECT_TRUE(acted);
    }
    // The row is named "T" plus its number, so number 1 appears in the memo as "1[T1]". Callers
    // run `reloadList` afterwards to bring the row into the list.
    SimTerminal& terminal(uint32_t id, const QString& model, const QString& number) {
        SimTerminal& sim = addSim(id, model);
        addTerminalRow(number, "T" + number, sim);
        return sim;
    }
    QString stored(const char* key) {
        return platform::IniFile(folder.file("MachineInfo.dat")).readString("KRParam", key, "<none>");
    }
    static QByteArray hex(const uint8_t* data, int n) {
        return QByteArray(reinterpret_cast<const char*>(data), n).toHex();
    }
};

} // namespace

TEST_F(ParamsDialogTest, NoCheckedTerminalOpensNothing) {
    window->S_SetClick();
    EXPECT_EQ(messages.boxes, QStringList{"尚未选择考勤机！"});
    EXPECT_EQ(messages.kinds, std::vector<platform::MsgKind>{platform::MsgKind::Info});
    EXPECT_EQ(messages.captions, QStringList{"系统提示"});
}

TEST_F(ParamsDialogTest, ReadsTheFirstCheckedTerminalAndSendsToEveryCheckedOne) {
    Settings.DeviceType = 5;
    SimTerminal& first = terminal(1, "R8", "1");
    SimTerminal& second = terminal(2, "R8", "2");
    // The first three bytes pack the password: the high four bits give the digit count, the other
    // 20 bits the number, so 40 00 07 is 7 padded to four digits. Byte 6 holds the two format
    // indexes, 0x21 giving 2 and 1.
    first.state->basic = {0x40, 0x00, 0x07, 30, 4, 0, 0x21, 0xFF};            // "0007", 30 min, vol 4
    // Bytes 8 to 10 are the record alarm, high byte first: 0x00012C is 300. Byte 1 is the 7 of
    // `E_wghead`, byte 7 the lock time 9, and the last byte the mode.
    first.state->advanced = {2, 7, 2, 0, 0, 0, 1, 9, 0x00, 0x01, 0x2C, 3, 0}; // mode 0 → 252
    reloadList();
    open([&](TFrmSet& d) {
        EXPECT_EQ(d.E_pass->text(), "0007");
        EXPECT_EQ(d.E_Sleep->text(), "30");
        EXPECT_EQ(d.E_vol->text(), "4");
        EXPECT_EQ(d.E_DTFormat->currentIndex(), 2);
        EXPECT_EQ(d.E_TTFormat->currentIndex(), 1);
        EXPECT_EQ(d.E_ver->currentIndex(), 2);
        EXPECT_EQ(d.E_Record->text(), "300");
        EXPECT_EQ(d.E_Locktime->text(), "9");
        EXPECT_EQ(d.E_wghead->text(), "7");
        EXPECT_TRUE(d.E_wghead->isEnabled());
        EXPECT_EQ(d.L_bdfs2->text(), "252");
        EXPECT_EQ(d.EdtMagnetic->text(), "0");
        EXPECT_FALSE(d.L_bdfs2->isHidden());
        EXPECT_TRUE(d.EdtMagnetic->isHidden());

        d.E_pass->setText("012");
        d.E_Sleep->setText("300");
        d.E_vol->setText("9");
        d.E_Record->setText("9999");
        d.E_Space->setText("");
        d.E_Locktime->setText("20");
        d.S_OK->click();
        EXPECT_FALSE(d.isVisible());
    });
    // The second terminal was never read, yet it ends with the same bytes, including the 7 and the
    // formats taken from the first.
    for (SimTerminal* sim : {&first, &second}) {
        // 30000c is three digits with the value 12, which keeps the leading zero of 012. Sleep 300
        // is cut to fa, 250, and volume 9 to 5.
        EXPECT_EQ(hex(sim->state->basic.data(), 8), "30000cfa05ff21ff");
        // Lock time 20 is cut to 0f, 15, and the record alarm 9999 to 001388, 5000. The mode that
        // was read as 0 goes out as fc, the 252 shown for it.
        EXPECT_EQ(hex(sim->state->advanced.data(), 13), "020702000000010f001388fffc");
    }
    EXPECT_EQ(first.requests(Cmd::GetDeviceParams), 1);
    EXPECT_EQ(second.requests(Cmd::GetDeviceParams), 0); // the run reads no parameters
    EXPECT_TRUE(memoTexts().contains("设置考勤机参数..."));
    EXPECT_EQ(memoTexts().count("1[T1]设置考勤机参数成功"), 1);
    EXPECT_EQ(memoTexts().count("2[T2]设置考勤机参数成功"), 1);
    EXPECT_EQ(window->StatusPanelText(), "设置考勤机高级参数完成");
    // The file keeps the numbers as typed, 300 and 9999, not the 250 and 5000 that were sent.
    EXPECT_EQ(stored("SleepTime"), "300");
    EXPECT_EQ(stored("RecordAlarm"), "9999");
    EXPECT_NE(stored("CommPassword"), "012");
}

TEST_F(ParamsDialogTest, ValuesLongerThanTheEditsAreShownWholeAndSentWithinTheirLimits) {
    Settings.DeviceType = 3;
    SimTerminal& sim = terminal(1, "KR-Q", "1");
    sim.state->basic = {0xFF, 0xFF, 0xFF, 255, 255, 0, 0x00, 0xFF};
    sim.state->advanced = {1, 0, 0, 0, 0, 1, 0, 255, 0xFF, 0xFF, 0xFF, 255, 0};
    reloadList();
    open([&](TFrmSet& d) {
        EXPECT_EQ(d.E_vol->text(), "255");
        EXPECT_EQ(d.E_Record->text(), "16777215");
        EXPECT_EQ(d.E_Sleep->text(), "255");
        // Typing stays within the edit's length: a longer text can only be shortened.
        d.E_vol->setFocus();
        d.E_vol->end(false);
        QTest::keyClick(d.E_vol, Qt::Key_7);
        EXPECT_EQ(d.E_vol->text(), "255");
        QTest::keyClick(d.E_vol, Qt::Key_Backspace);
        QTest::keyClick(d.E_vol, Qt::Key_7);
        EXPECT_EQ(d.E_vol->text(), "25");
        // With the whole text selected the first 4 replaces it and the second finds the edit full,
        // so its length is one character.
        d.E_vol->selectAll();
        QTest::keyClick(d.E_vol, Qt::Key_4);
        QTest::keyClick(d.E_vol, Qt::Key_4);
        EXPECT_EQ(d.E_vol->text(), "4");
    });
    // The first dialog was closed without sending, so this one reads the full bytes again. They
    // are limited on sending even though nobody typed them: sleep 255 goes out as fa, 250.
    open([&](TFrmSet& d) { d.S_OK->click(); });
    // The sent values: volume 6 and above as 5, a record alarm above 5000 as 5000.
    EXPECT_EQ(hex(sim.state->basic.data() + 3, 2), "fa05");
    EXPECT_EQ(hex(sim.state->advanced.data() + 8, 3), "001388");
}

TEST_F(ParamsDialogTest, AnUnreachableTerminalOpensWithTheFileValues) {
    Settings.DeviceType = 10;
    // This row has no simulator behind it, so no block can be read and the values must come from
    // the file written below.
    addTerminalRow("1", "Gone", 7, LinkTcpClient, "127.0.0.1");
    Settings.NETPort = 1; // nothing listens there
    reloadList();
    {
        // What the last successful send left in the file.
        platform::IniFile ini(folder.file("MachineInfo.dat"));
        ini.writeString("KRParam", "SleepTime", "");
        ini.writeString("KRParam", "CommPassword", "4321");
        ini.writeString("KRParam", "WiegandMode", "2");
        ini.writeString("KRParam", "WiegandHead", "12");
        ASSERT_TRUE(ini.save());
    }
    open([&](TFrmSet& d) {
        EXPECT_EQ(d.E_pass->text(), "4321");
        EXPECT_EQ(d.E_Sleep->text(), "10");
        EXPECT_EQ(d.E_wghead->text(), "12");
        EXPECT_TRUE(d.E_wghead->isEnabled());
        // The file written above holds no mode, and the dialog fills in 249 for this device type.
        EXPECT_EQ(d.L_bdfs2->text(), "249");
    });
    EXPECT_EQ(memoTexts().last(), "1[Gone]连接不到机器");
    EXPECT_EQ(itemImage(0), ImageOffline);
    EXPECT_FALSE(LinkOpenFlag);
}

TEST_F(ParamsDialogTest, K70PasswordAndK7PCardsGoThroughTheExtendedBlock) {
    Settings.DeviceType = 8;
    SimTerminal& k70 = terminal(1, "K70", "1");
    k70.state->extBlock = {0x40, 0x00, 0x2A, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    reloadList();
    open([&](TFrmSet& d) {
        EXPECT_EQ(d.E_pass->text(), "0042"); // the extended block's, not the basic block's
        EXPECT_FALSE(d.E_vol->isEnabled());
        // The rule is checked rather than a fixed value: the head field is open exactly when the
        // Wiegand choice has index 2.
        EXPECT_TRUE(d.E_wghead->isEnabled() == (d.E_Wiegand->currentIndex() == 2));
        d.E_pass->setText("99");
        d.S_OK->click();
    });
    EXPECT_EQ(hex(k70.state->extBlock.data(), 13), "200063ffffffffffffffffffff");
    // The password goes to both blocks: 99 is two digits and 0x63.
    EXPECT_EQ(hex(k70.state->basic.data(), 3), "200063");

    // A K7P terminal: two cards; an empty one reads back as 4294967295.
    sims.clear();
    exec("DELETE FROM FingerClient");
    Settings.DeviceType = 9;
    SimTerminal& k7p = terminal(3, "K7P", "3");
    // Two cards of four bytes each, high byte first: 0x00003039 is 12345, and four ff bytes are
    // the empty card.
    k7p.state->extBlock = {0, 0, 0x30, 0x39, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x02};
    reloadList();
    open([&](TFrmSet& d) {
        EXPECT_EQ(d.Edit1->text(), "12345");
        EXPECT_EQ(d.Edit2->text(), "4294967295");
        EXPECT_TRUE(d.Edit1->isEnabled());
        EXPECT_FALSE(d.E_pass->isEnabled());
        EXPECT_FALSE(d.E_Sleep->isEnabled());
        d.Edit2->setText("7");
        d.S_OK->click();
    });
    EXPECT_EQ(hex(k7p.state->extBlock.data(), 13), "0000303900000007ffffffff00");

    // A card that does not fit 32 bits fails the terminal; nothing is stored for it.
    QFile::remove(folder.file("MachineInfo.dat"));
    open([&](TFrmSet& d) {
        // Ten nines exceed 4294967295, the largest 32-bit number. The file was removed beforehand,
        // so its absence afterwards shows that this attempt stored nothing.
        d.Edit1->setText("9999999999");
        d.S_OK->click();
    });
    EXPECT_EQ(memoTexts().last(), "3[T3]设置考勤机参数失败");
    EXPECT_FALSE(QFile::exists(folder.file("MachineInfo.dat")));
    EXPECT_EQ(itemImage(0), ImageOffline);
}

TEST_F(ParamsDialogTest, LayoutFollowsTheDeviceType) {
    SimTerminal& sim = terminal(1, "R8", "1");
    reloadList();
    // Object names separated by spaces: those in `off` must be disabled, those in `hidden` hidden.
    // Widgets not named in a row are not checked for that type.
    struct Case {
        int type;
        const char* off;
        const char* hidden;
    };
    const Case cases[] = {
        {0, "E_Ring E_Wiegand E_wghead E_Locktime EdtMagnetic", "E_pass L_bdfs2"},
        {2, "E_Wiegand E_wghead", "E_pass"},
        {6, "E_Update", "EdtMagnetic"},
        {10, "", "EdtMagnetic E_Wiegand E_wghead"},
        {11, "", "EdtMagnetic E_Update E_ver L_bdfs2"},
    };
    for (const Case& c : cases) {
        Settings.DeviceType = c.type;
        open([&](TFrmSet& d) {
            for (const QString& name : QString(c.off).split(' ', Qt::SkipEmptyParts))
                EXPECT_FALSE(d.findChild<QWidget*>(name)->isEnabled()) << c.type << " " << name.toStdString();
            for (const QString& name : QString(c.hidden).split(' ', Qt::SkipEmptyParts))
                EXPECT_TRUE(d.findChild<QWidget*>(name)->isHidden()) << c.type << " " << name.toStdString();
            if (c.type == 6) {
                EXPECT_EQ(d.findChild<QLabel*>("Label11")->text(), "继电器设置");
            }
            // Device type 11 keeps the mode invisible yet fills it.
            if (c.type == 11) {
                EXPECT_EQ(d.L_bdfs2->text(), "249");
            }
        });
    }
    (void)sim;
}

TEST_F(ParamsDialogTest, ModeEditorShowsAndReadsMasks) {
    Settings.DeviceType = 6;
    terminal(1, "UP9000", "1");
    reloadList();
    open([&](TFrmSet& d) {
        const auto checked = [&] {
            QString names;
            for (QCheckBox* box : d.ModeBoxes)
                if (box->isChecked()) names += box->objectName() + ' ';
            return names.trimmed();
        };
        struct MaskCase {
            int mask;
            const char* boxes;
            int readBack;
        };
        // The bits fall into groups of two, three and three. 252 is 11 111 100: 11 checks CB2, 111
        // checks CB8, and 100 checks CB5 and CB6. 249 ends in 001, which is CB5 alone. 0x83 is 10
        // 000 011: CB4, no card box, and CB7. The value 6 stands apart and checks CB1.
        const MaskCase masks[] = {
            {252, "CB2 CB5 CB6 CB8", 252}, {249, "CB2 CB5 CB8", 249}, {6, "CB1", 6},
            {0x58, "CB3 CB9 CB10", 0x60}, // card bits 011 read back as 100
            {0x83, "CB4 CB7", 0x83},
        };
        for (const MaskCase& m : masks) {
            // `ReadModeMask` works from the boxes, so it returns what they can express and not
            // necessarily the mask passed in.
            d.ShowModeMask(m.mask);
            EXPECT_EQ(checked(), m.boxes) << m.mask;
            EXPECT_EQ(d.ReadModeMask(), m.readBack) << m.mask;
        }

        d.L_bdfs2->clear();
        d.L_bdfs2Click();
        EXPECT_FALSE(d.Panel3->isHidden());
        EXPECT_EQ(checked(), "CB1");
        d.B_OK->click();
        EXPECT_EQ(d.L_bdfs2->text(), "6");
        EXPECT_TRUE(d.Panel3->isHidden());

        // Exclusions; on device type 6 the number and card boxes also exclude each other.
        d.ShowModeMask(252);
        d.ModeBoxes[6]->click(); // CB7
        EXPECT_EQ(checked(), "CB2 CB7 CB8");
        d.ModeBoxes[4]->click(); // CB5
        EXPECT_EQ(checked(), "CB2 CB5 CB8");
        // Clears CB5 because of device type 6; on type 5 the two can stand together, as the next
        // test shows.
        d.ModeBoxes[5]->click(); // CB6
        EXPECT_EQ(checked(), "CB2 CB6 CB8");
        d.ModeBoxes[8]->click(); // CB9
        EXPECT_EQ(checked(), "CB2 CB6 CB9");
        d.ModeBoxes[2]->click(); // CB3
        EXPECT_EQ(checked(), "CB3 CB6 CB9");

        // Cancel leaves the mode as it was.
        d.L_bdfs2->setText("249");
        // The click on CB7 changes the boxes, but the field waits for `B_OK`, so 249 must survive
        // the cancel.
        d.L_bdfs2Click();
        d.ModeBoxes[6]->click();
        d.B_Cancel->click();
        EXPECT_EQ(d.L_bdfs2->text(), "249");

        d.S_defaultClick();
        EXPECT_EQ(d.L_bdfs2->text(), "252");
        EXPECT_EQ(d.E_Wiegand->currentIndex(), 1);
        EXPECT_EQ(d.E_Space->text(), "0");
        EXPECT_FALSE(d.E_wghead->isEnabled());
    });
}

TEST_F(ParamsDialogTest, CheckingFiveKeepsSixOnOtherTypes) {
    Settings.DeviceType = 5;
    terminal(1, "R8", "1");
    reloadList();
    open([&](TFrmSet& d) {
        // 0xFA is 11 111 010, and the ending 010 checks CB6 without CB5.
        d.ShowModeMask(0xFA); // CB2, CB6, CB8
        d.ModeBoxes[4]->click();
        EXPECT_TRUE(d.ModeBoxes[4]->isChecked());
        EXPECT_TRUE(d.ModeBoxes[5]->isChecked());
    });
}

TEST_F(ParamsDialogTest, VolumeIsOffOnType3OnlyOnceAWGModelWasLinked) {
    Settings.DeviceType = 3;
    terminal(1, "WG20", "1");
    reloadList();
    // No terminal linked since the start: no model is held yet.
    open([&](TFrmSet& d) { EXPECT_TRUE(d.E_vol->isEnabled()); });
    // The first opening fixed the state of the volume edit before a model was held, and its link
    // left the model here. The second opening finds it and disables the edit.
    EXPECT_EQ(MachineInfo.Model, "WG20");
    open([&](TFrmSet& d) { EXPECT_FALSE(d.E_vol->isEnabled()); });
}

TEST_F(ParamsDialogTest, ListsAndCaptionsComeFromTheLanguageFile) {
    QFile f(folder.file("English.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Between the items the file holds a written-out backslash r, backslash n, at which the list
    // is split; the real line ends separate the keys.
    f.write("[FrmSet]\r\nFrmSet.Caption=Parameters\r\nLabel2.Caption=Sleep:\r\n"
            "E_DTFormat.Items.Text=Y-M-D\\r\\nM/D/Y\\r\\nD/M/Y\r\n");
    f.close();
    auto* combo = window->findChild<QComboBox*>("C_Language");
    combo->addItem("English");
    combo->setCurrentIndex(combo->findText("English"));
    terminal(1, "R8", "1");
    reloadList();
    open([&](TFrmSet& d) {
        EXPECT_EQ(d.windowTitle(), "Parameters");
        EXPECT_EQ(d.findChild<QLabel*>("Label2")->text(), "Sleep:");
        ASSERT_EQ(d.E_DTFormat->count(), 3);
        EXPECT_EQ(d.E_DTFormat->itemText(2), "D/M/Y");
        EXPECT_EQ(d.E_DTFormat->currentIndex(), 0);
        // The language file has no entry for this list, so its built-in text stays.
        EXPECT_EQ(d.E_ver->itemText(2), "精确");
    });
}
