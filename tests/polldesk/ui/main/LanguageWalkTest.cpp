// The language texts reach the main window's ribbon, list views and monitor grid by name.
#include "MainWindowFixture.h"
#include "QtPrinters.h"
#include "app/LangText.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

using namespace polldesk;

// Applies one language file to the fixture's finished main window and checks that each key finds
// its target by object name, including parts that have no name of their own: ribbon tabs, tree
// nodes, grid columns and menu items. The file is written first, then chosen in the combo, which
// sets off the translation. Targets without a key are checked too, because they must keep their
// Chinese texts.
TEST_F(MainWindowTest, LanguageFileTranslatesTheRibbonTreeAndGrid) {
    QFile f(folder.file("English.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[FrmMain]\r\ndxRibbon1Tab2.Caption=Monitor\r\nS_ReadNewRec.Caption=New records\r\n"
            "S_ReadNewRec.Hint=Read the new records\r\ndxBarManager1Bar1.Caption=Terminals\r\n"
            "E_IN.Caption=In\r\ncxTreeView2.Items[1].Text=Group 1\r\n"
            "cxGrid1DBTableView1Column2.Caption=Name\r\ndxBarManager1Bar6.Caption=Staff\r\n"
            "dxBarManager1Bar10.Caption=Search\r\nE_Field.Caption=Fields\r\n"
            "E_Field.Items[2].Description=Date/time\r\n");
    // The QFile object lives until the end of the test, so it is closed here to put the text on
    // disk before the language is read.
    f.close();
    auto* combo = window->findChild<QComboBox*>("C_Language");
    // The window was built before the file was written, so the name is added by hand for findText
    // to find.
    combo->addItem("English");
    combo->setCurrentIndex(combo->findText("English"));

    auto* ribbon = window->findChild<QTabWidget*>("dxRibbon1");
    EXPECT_EQ(ribbon->tabText(1), "Monitor");
    EXPECT_EQ(ribbon->tabText(0), "考勤机管理");
    auto* action = window->findChild<QAction*>("S_ReadNewRec");
    EXPECT_EQ(action->text(), "New records");
    EXPECT_EQ(action->toolTip(), "Read the new records");
    EXPECT_EQ(window->findChild<QToolBar*>("dxBarManager1Bar1")->windowTitle(), "Terminals");
    auto* in = window->findChild<QLineEdit*>("E_IN");
    bool labelled = false;
    // A line edit has no caption of its own, so E_IN.Caption must reach the label whose buddy is
    // that edit.
    for (QLabel* label : window->findChildren<QLabel*>())
        labelled = labelled || (label->buddy() == in && label->text() == "In");
    EXPECT_TRUE(labelled);
    auto* tree = window->findChild<QTreeWidget*>("cxTreeView2");
    // The key's index counts tree nodes from the top: Items[0] is the root and Items[1] its first
    // child.
    EXPECT_EQ(tree->topLevelItem(0)->child(0)->text(0), "Group 1");
    auto* grid = window->findChild<QTableView*>("cxGrid1DBTableView1");
    // Column2 in the key is the second column, which is section 1 in the model; section 0 has no
    // key and stays Chinese.
    EXPECT_EQ(grid->model()->headerData(1, Qt::Horizontal).toString(), "Name");
    EXPECT_EQ(grid->model()->headerData(0, Qt::Horizontal).toString(), "编号");

    // Each group has a key of its own: the staff tab's first group and the records tab's search.
    QStringList groups;
    for (const char* tab : {"dxRibbon1Tab3", "dxRibbon1Tab4"})
        for (QToolBar* bar : window->findChild<QWidget*>(tab)->findChildren<QToolBar*>())
            groups << bar->windowTitle();
    // Bar6 and Bar10 change the first and fourth titles. A key shared between groups would alter
    // one of the other three as well.
    EXPECT_EQ(groups, (QStringList{"Staff", "人员通讯管理", "人员查询", "Search", "导出记录"}));
    // The export fields: the button, its label and the nine items by their position.
    auto* fields = window->findChild<QToolButton*>("E_Field");
    EXPECT_EQ(fields->text(), "Fields");
    QStringList items;
    for (QAction* item : fields->menu()->actions())
        items << item->text();
    // Items[2] counts from zero, so the third entry becomes "Date/time" and its neighbours keep
    // their texts.
    EXPECT_EQ(items, (QStringList{"编号", "姓名", "Date/time", "机器号", "机器名称", "状态", "状态名称",
                                  "部门", "职务"}));
    bool fieldsLabelled = false;
    for (QLabel* label : window->findChildren<QLabel*>())
        fieldsLabelled = fieldsLabelled || (label->buddy() == fields && label->text() == "Fields");
    EXPECT_TRUE(fieldsLabelled);
}
