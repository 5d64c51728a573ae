// Tests the features of each model and the device type stored for the checked terminals.
#include "terminal/ModelCaps.h"
#include "IniFile.h"
#include "QtPrinters.h"
#include "TempAppFolder.h"
#include "app/Globals.h"

#include <QDir>
#include <gtest/gtest.h>
#include <set>

using namespace polldesk;

// Names are compared whole and not by their beginning: KR-L and KR-S-M have feature 4, while
// KR-L-M has none. An unknown or empty name is not without features either; it gets 2 and 5, so
// code that asks before the model is known still receives some yes answers.
TEST(ModelSupports, FeatureSetsOfModels) {
    struct Case {
        const char* model;
        std::set<int> features;
    };
    const Case cases[] = {
        {"K40+", {1, 2, 5, 9, 10, 12}},
        {"R900", {1, 3, 5, 6, 9, 11}},
        {"UP9000", {1, 5, 6, 8, 9, 10, 11, 14}},
        {"UP2000", {1, 5, 6, 8, 9, 10, 11, 14}},
        {"R8", {1, 5, 6, 7, 9, 11, 13, 14}},
        {"R8R", {1, 3, 5, 6, 7, 9, 11}},
        {"KR700", {1, 2, 5, 9, 10}},
        {"UR700", {1, 2, 3, 5, 9, 10}},
        {"WG20", {1, 5, 9, 10, 12}},
        {"KR-R", {1, 3, 5, 9, 10}},
        {"A100", {2, 4}},
        {"KR-L", {4}},
        {"KR-L_RB", {4}},
        {"KR-S-M", {4}},
        {"KR-L-M", {}},
        {"", {2, 5}},
        {"r8", {2, 5}}, // names compare case-sensitively
    };
    for (const Case& c : cases) {
        // The range goes past both ends of the numbers in the table, so -1, 0 and 15 must give
        // false for every model.
        for (int f = -1; f <= 15; ++f)
            EXPECT_EQ(ModelSupports(c.model, f), c.features.count(f) == 1) << c.model << " feature " << f;
    }
}

// Type 0 stands for a model without a type of its own. KR-L gets 0 although KR-L-PYM gets 1, so a
// longer name says nothing about a shorter one.
TEST(DeviceType, OfModel) {
    struct Case {
        const char* model;
        int type;
    };
    const Case cases[] = {
        {"KR-L-PYM", 1}, {"KR-S-RBM", 1}, {"KR-P", 2}, {"KR-Q", 3}, {"WG20", 3}, {"K40+", 3},  {"KR-R", 4},
        {"WH20", 4},     {"R900", 7},     {"R8R", 11}, {"R8", 5},   {"R7", 5},   {"KR700", 5}, {"UR700", 5},
        {"UP9000", 6},   {"K70", 8},      {"K7P", 9},  {"R2", 10},  {"KR-L", 0}, {"", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DeviceTypeOfModel(c.model), c.type) << c.model;
}

// A single terminal gives the type of its model, but several together do not: one R2 gives 10 and
// two give 3. R8 with K70 gives 5 in either order, and adding a KR-P turns that into 3. An empty
// list or a single unknown model gives 0, while two unknown models give 3.
TEST(DeviceType, OfList) {
    struct Case {
        QStringList models;
        int type;
    };
    const Case cases[] = {
        {{}, 0},           {{""}, 0},          {{"R2"}, 10},       {{"K70"}, 8},
        {{"R2", "R2"}, 3}, {{"R8", "K70"}, 5}, {{"K70", "R8"}, 5}, {{"K70", "KR-P", "R8"}, 3},
        {{"", "R8"}, 5},   {{"", "KR-P"}, 3},  {{"", ""}, 3},      {{"UP9000", "UP2000"}, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DeviceTypeOfList(c.models), c.type) << c.models.join(',').toStdString();
}

namespace {

// Runs UpdateDeviceType on a list filled by hand, without a link. The update derives the type from
// the models and compares it with Settings.DeviceType. On a change it stores the type in
// RotaCheck.dat and applies the visibility to host, so tests look at the setting, the file and
// host.visibility.
class DeviceTypeUpdate : public ::testing::Test {
protected:
    // Settings is global and outlives each test, and its type decides whether an update counts as
    // a change.
    void SetUp() override { Settings = SettingsGlobals{}; }
    // The model is put where the cached model read keeps it, in the SubModel column of the item.
    void setModels(const QStringList& models) {
        host.terminals.clear();
        for (const QString& m : models) {
            TerminalListItem item;
            item.subItems[SubModel] = m;
            host.terminals.push_back(item);
        }
    }
    // -1 is not a device type, so it shows that nothing was written.
    int storedType() const {
        return platform::IniFile(folder.file("RotaCheck.dat")).readInteger("System", "DeviceType", -1);
    }
    TempAppFolder folder;
    CoreHost host;
};

} // namespace

TEST_F(DeviceTypeUpdate, ChangedTypeIsStoredAndApplied) {
    setModels({"R2"});
    ASSERT_TRUE(UpdateDeviceType(host));
    EXPECT_EQ(Settings.DeviceType, 10);
    EXPECT_EQ(storedType(), 10);
    // at() throws for a missing name, so this also shows that the visibility was applied. Type 10
    // is the one in the table below that keeps the log commands visible.
    EXPECT_TRUE(host.visibility.at("S_DownLoadLog"));
}

TEST_F(DeviceTypeUpdate, UnchangedTypeWritesNothing) {
    // 5 is the type of the R8, so the update finds no difference and must neither write the file
    // nor touch the visibility.
    Settings.DeviceType = 5;
    setModels({"R8"});
    ASSERT_TRUE(UpdateDeviceType(host));
    EXPECT_EQ(storedType(), -1);
    EXPECT_TRUE(host.visibility.empty());
}

TEST_F(DeviceTypeUpdate, UnwritableSettingsFileIsReported) {
    ASSERT_TRUE(QDir(folder.path()).mkdir("RotaCheck.dat")); // a folder where the file should be
    setModels({"K70"});
    EXPECT_FALSE(UpdateDeviceType(host));
    // The new type is already in Settings when the write fails and is not taken back; the
    // visibility is not applied.
    EXPECT_EQ(Settings.DeviceType, 8);
    EXPECT_TRUE(host.visibility.empty()); // not applied
    EXPECT_EQ(host.boxTexts,
              QStringList{QStringLiteral(u"设置文件无法写入：") + folder.file("RotaCheck.dat")});
}

// The table lists only the names that are hidden for a type; all others must be shown.
TEST(DeviceTypeVisibility, TableOfTypes) {
    const QString fp = "cxGrid2DBTableView1Column";
    struct Case {
        int type;
        std::set<QString> hidden;
    };
    const std::set<QString> fingers3to10 = {fp + "18", fp + "19", fp + "20", fp + "21",
                                            fp + "22", fp + "23", fp + "24", fp + "25"};
    // The first set is taken by value, so joining sets leaves the shared ones unchanged for the
    // next row.
    auto with = [](std::set<QString> a, const std::set<QString>& b) {
        a.insert(b.begin(), b.end());
        return a;
    };
    const std::set<QString> logs = {"S_DownLoadLog", "S_ListLog"};
    const Case cases[] = {
        {0, with(with({"S_SetRing", "S_SetGroup", "S_Message", "S_Status", "S_OpenDoor", "S_Setlan",
                       "S_AttPic", fp + "2"},
                      fingers3to10),
                 logs)},
        {4, with(with({"S_DownFP", "S_Status", "S_AttPic", fp + "16", fp + "17"}, fingers3to10), logs)},
        {5, with({"S_SetGroup", "S_AttPic"}, logs)},
        {6, logs},
        {8, with(with({"S_ClearMG", "S_Message", "S_SetRing", "S_SetGroup", "S_AttPic", "S_Status",
                       "dxRibbon1Tab5"},
                      fingers3to10),
                 logs)},
        {10, {"S_SetGroup", "S_AttPic"}},
        {11, with(with({"S_SetGroup", "S_AttPic", "S_DownFP", "S_UpFP", fp + "16", fp + "17"}, fingers3to10),
                  logs)},
        {12, with(fingers3to10, logs)},
    };
    for (const Case& c : cases) {
        const auto v = DeviceTypeVisibility(c.type);
        // Each type has to give a value for all 24 names, the shown ones included. A name left out
        // would keep the state of the type applied before it.
        EXPECT_EQ(v.size(), 24u);
        std::set<QString> hidden;
        for (const auto& [name, shown] : v)
            if (!shown) hidden.insert(name);
        EXPECT_EQ(hidden, c.hidden) << "type " << c.type;
    }
}

// Goes through several types on one host: what type 8 or 11 hides must be visible again after a
// change to 1 or 6.
TEST(DeviceTypeVisibility, ChangeShowsCommandsAgain) {
    CoreHost host;
    Settings.DeviceType = 8;
    ApplyDeviceType(host);
    EXPECT_FALSE(host.visibility.at("S_ClearMG"));
    Settings.DeviceType = 1;
    ApplyDeviceType(host);
    EXPECT_TRUE(host.visibility.at("S_ClearMG"));
    Settings.DeviceType = 11;
    ApplyDeviceType(host);
    EXPECT_FALSE(host.visibility.at("S_UpFP"));
    Settings.DeviceType = 6;
    ApplyDeviceType(host);
    EXPECT_TRUE(host.visibility.at("S_UpFP"));
    EXPECT_TRUE(host.visibility.at("S_DownFP"));
    // The changed type is global, so the defaults are put back for the tests that follow.
    Settings = SettingsGlobals{};
}
