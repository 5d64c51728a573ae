// Tests operator rights, department id lists and department trees.
#include "app/Rights.h"
#include "OfficeFixture.h"
#include "app/OfficeGlobals.h"
#include "widgets/DeptWidgets.h"

#include <QTreeWidget>

using namespace rotaworks;

TEST(RightsTest, DeptPowerToIdList) {
    const std::pair<const char*, const char*> cases[] = {
        {"", "-1"},
        {"   ", "-1"},
        {"A3ZA7Z", "3,7"},
        {" A1ZA5ZA12Z ", "1,5,12"},
        {"A11Z", "11"},
        {"A3ZA7", "3"},  // text after the last Z
        {"AxZA4Z", "4"}, // not a number
        {"A3Z;DROP TABLE Z", "3"},
        {"A-1ZA+2ZA 3ZA4Z", "4"},
        {"Z", "-1"},
        {"B5ZA6Z", "6"},
    };
    for (const auto& [text, ids] : cases)
        EXPECT_EQ(DeptPowerToIdList(text), QString::fromLatin1(ids)) << text;
}

TEST(RightsTest, RightsCountFromOne) {
    const QString firstWithheld = "N" + QString(31, 'Y');
    EXPECT_FALSE(RightGranted(firstWithheld, 1));
    EXPECT_TRUE(RightGranted(firstWithheld, 2));
    EXPECT_FALSE(RightGranted("", 1));
    EXPECT_FALSE(RightGranted("YYY", 4)); // beyond a shorter text
    EXPECT_TRUE(RightGranted("YYYx", 4)); // only 'N' withholds
    EXPECT_FALSE(RightGranted("YYY", 0));
    EXPECT_TRUE(DeptPermitted("A11Z", 11));
    EXPECT_FALSE(DeptPermitted("A11Z", 1));
    EXPECT_EQ(AllRights(), QString(32, 'Y'));
}

namespace {

class DeptTest : public OfficeTest {
protected:
    void SetUp() override {
        OfficeTest::SetUp();
        connect();
        BasePar.Company = "总公司";
    }
    // Rows inserted with explicit ids so that a child can come before its parent in the order.
    void dept(int id, const QString& name, int parent) {
        QSqlQuery q(db());
        q.prepare("INSERT INTO Dept (Deptid, DeptName, SupDeptid) VALUES (?, ?, ?)");
        q.addBindValue(id);
        q.addBindValue(name);
        q.addBindValue(parent);
        ASSERT_TRUE(q.exec());
    }
    static QString shape(const std::vector<DeptNode>& nodes) {
        QStringList parts;
        for (const auto& n : nodes)
            parts << n.DeptName + (n.Permitted ? "+" : "") +
                         (n.children.empty() ? "" : "(" + shape(n.children) + ")");
        return parts.join(' ');
    }
};

} // namespace

TEST_F(DeptTest, TreesFollowTheParentsWhateverTheirOrder) {
    dept(1, "Root", 0);
    dept(2, "Late", 9); // its parent has a higher id, so it sorts first
    dept(9, "Parent", 1);
    dept(3, "Sales", 1);
    dept(4, "Orphan", 77);
    dept(5, "Hidden", 6);
    dept(6, "NotMine", 1);
    dept(7, "Loop", 8);
    dept(8, "Loop2", 7);
    QSqlDatabase d = db();
    const QString mine = "A2ZA9ZA3ZA4ZA5ZA7ZA8Z";
    EXPECT_EQ(shape(LoadDeptTree(d, mine, DeptScope::Operator)), "Root(Sales+ Parent+(Late+))");
    EXPECT_EQ(shape(LoadDeptTree(d, mine, DeptScope::All)), "Root(Sales+ NotMine(Hidden+) Parent+(Late+))");
    EXPECT_EQ(shape(LoadDeptTree(d, "", DeptScope::Operator)), "Root");

    CZY.Deptpower = mine;
    QTreeWidget tree;
    ASSERT_TRUE(FillDeptTree(d, &tree));
    ASSERT_EQ(tree.topLevelItemCount(), 1);
    QTreeWidgetItem* root = tree.topLevelItem(0);
    EXPECT_EQ(tree.currentItem(), root);
    EXPECT_EQ(root->checkState(0), Qt::Unchecked); // A1Z is not in the rights
    EXPECT_EQ(root->childCount(), 2);
    ChildDeptIds = QString::number(NodeDeptid(root));
    GetChildDeptIds(root);
    EXPECT_EQ(ChildDeptIds, "1,3,9,2");
    QTreeWidgetItem* leaf = root->child(0);
    ChildDeptIds = QString::number(NodeDeptid(leaf));
    GetChildDeptIds(leaf);
    EXPECT_EQ(ChildDeptIds, "3");

    TDeptCombo combo;
    ASSERT_TRUE(FillDeptCombo(d, &combo));
    ASSERT_EQ(combo.count(), 4);
    EXPECT_EQ(combo.itemText(3), "Late");
    EXPECT_EQ(combo.depthAt(3), 2);
    ChildDeptIds = QString::number(combo.deptidAt(2));
    GetChildDeptIds(&combo, 2);
    EXPECT_EQ(ChildDeptIds, "9,2");
    Selinfo.SelectedDept = "Parent";
    SelectSavedDept(&combo);
    EXPECT_EQ(combo.currentText(), "Parent");
    Selinfo.SelectedDept = "parent";
    SelectSavedDept(&combo);
    EXPECT_EQ(combo.currentIndex(), 0);

    QTreeWidget power;
    ASSERT_TRUE(FillDeptPowerTree(d, &power));
    EXPECT_EQ(power.topLevelItem(0)->childCount(), 3);
    EXPECT_EQ(power.currentItem(), nullptr);
    EXPECT_TRUE(power.topLevelItem(0)->flags() & Qt::ItemIsUserCheckable);
}

TEST_F(DeptTest, ATreeWithoutRootGetsOneNamedAfterTheCompany) {
    QSqlDatabase d = db();
    QTreeWidget tree;
    ASSERT_TRUE(FillDeptTree(d, &tree));
    ASSERT_EQ(tree.topLevelItemCount(), 1);
    EXPECT_EQ(tree.topLevelItem(0)->text(0), "总公司");
    ASSERT_TRUE(FillDeptTree(d, &tree));
    EXPECT_EQ(scalar("SELECT count(*) FROM Dept").toInt(), 1);
    EXPECT_EQ(AllDeptPower(d), "A1Z");
}
