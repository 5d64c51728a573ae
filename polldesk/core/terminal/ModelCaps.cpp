// Which features each terminal model has, and the device type the checked terminals make up.
#include "terminal/ModelCaps.h"

#include "app/Globals.h"
#include "app/SettingsFile.h"

#include <initializer_list>

namespace polldesk {

namespace {

// Derives program behaviour from terminal model names. ModelSupports answers single feature
// questions, while DeviceTypeOfModel maps a name to a type number and DeviceTypeOfList merges the
// names of all rows into one type. UpdateDeviceType stores that type in Settings when it changes,
// and ApplyDeviceType then shows or hides interface elements according to it. Names are compared
// case-sensitively, some as a whole and others by a part, and that difference decides many
// results.
bool has(const QString& model, const char* text) {
    return model.contains(QLatin1String(text));
}
bool is(const QString& model, const char* text) {
    return model == QLatin1String(text);
}
bool startsWith(const QString& model, char c) {
    // front() must not be called on an empty string, so the emptiness test comes first.
    return !model.isEmpty() && model.front() == QLatin1Char(c);
}

bool hasAny(const QString& model, std::initializer_list<const char*> texts) {
    for (const char* t : texts)
        if (has(model, t)) return true;
    return false;
}

bool isAny(const QString& model, std::initializer_list<const char*> texts) {
    for (const char* t : texts)
        if (is(model, t)) return true;
    return false;
}

// Both names must match exactly, unlike the test in DeviceTypeOfModel, which accepts any name
// containing "UP".
bool isUp(const QString& m) {
    return isAny(m, {"UP9000", "UP2000"});
}

// The models with bells and short messages share most of their names.
bool bellFamily(const QString& m) {
    return is(m, "KR700") || has(m, "K40") || is(m, "UR700") || has(m, "WG20") || has(m, "WH20");
}

} // namespace

// Features 2 and 5 are defined by exclusion, so an empty or unfamiliar name has them, while the
// other features need a positive match.
bool ModelSupports(const QString& m, int feature) {
    switch (feature) {
    case 1:
        return bellFamily(m) || startsWith(m, 'R') || hasAny(m, {"KR-P", "KR-Q", "KR-R"}) || isUp(m);
    case 2:
        return !(hasAny(m, {"WG", "WH", "KR-"}) || startsWith(m, 'R') || isUp(m));
    case 3:
        return hasAny(m, {"UR", "WH", "KR-R", "R900", "R8R"});
    case 4:
        // KR-L counts only as a whole name here, but feature 5 excludes every name containing it.
        // A "KR-L-M" therefore has neither feature.
        return startsWith(m, 'A') || has(m, "KR-S") || isAny(m, {"KR-L_RB", "KR-L"});
    case 5:
        return !(startsWith(m, 'A') || hasAny(m, {"KR-S", "KR-L"}));
    case 6:
        return startsWith(m, 'R') || isUp(m);
    case 7:
        return startsWith(m, 'R') && !has(m, "R900");
    case 8:
        return isUp(m);
    case 9:
        return bellFamily(m) || startsWith(m, 'R') || hasAny(m, {"KR-Q", "KR-R"}) || isUp(m);
    case 10:
        return bellFamily(m) || hasAny(m, {"KR-Q", "KR-R"}) || isUp(m);
    case 11:
        return startsWith(m, 'R') || isUp(m);
    case 12:
        // The plus sign matters: "K40+" has this feature, while a plain "K40" does not.
        return hasAny(m, {"WG20", "WH20", "K40+"});
    case 13:
        return isAny(m, {"R8", "R2", "R7"});
    case 14:
        // Whole names are required, so "R8R" is not taken for an "R8".
        return isAny(m, {"R8", "R2", "R7"}) || isUp(m);
    default:
        return false;
    }
}

// The tests look for parts of the name and the first hit wins, so longer names must precede the
// shorter ones they contain. With R8 tested before R8R, an "R8R" would get 5 instead of 11; with
// K7 before K70, a "K70" would get 9 instead of 8.
int DeviceTypeOfModel(const QString& m) {
    if (hasAny(m, {"KR-L-M", "KR-L-PYM", "KR-L-RBM", "KR-S-M", "KR-S-PYM", "KR-S-RBM"})) return 1;
    if (has(m, "KR-P")) return 2;
    if (hasAny(m, {"KR-Q", "WG", "K40"})) return 3;
    if (hasAny(m, {"KR-R", "WH"})) return 4;
    if (has(m, "R900")) return 7;
    if (has(m, "R8R")) return 11;
    if (hasAny(m, {"R8", "R7"})) return 5;
    if (has(m, "UP")) return 6;
    if (has(m, "K70")) return 8;
    if (has(m, "K7")) return 9;
    if (has(m, "R2")) return 10;
    return 0;
}

// A single row yields its own type, whereas several rows can only yield 3 or 5. Two "KR-P" rows
// agree on 2 and still end as 3, while "KR-P" followed by "R8" stops at 5. An empty list gives 0.
int DeviceTypeOfList(const QStringList& models) {
    int type = 0;
    int first = 0;
    for (int i = 0; i < models.size(); ++i) {
        if (models[i].isEmpty()) continue;
        type = DeviceTypeOfModel(models[i]);
        // These types end the scan at once, so the order of the rows can matter.
        if (type == 3 || type == 5 || type == 10 || type == 11) break;
        if (i == 0) {
            first = type;
        } else if (type != first) {
            type = 3;
            break;
        }
    }
    // Rows with an empty model count towards the size too, so one known terminal beside an unread
    // one also gives 3.
    if (models.size() > 1 && type != 3 && type != 5) type = 3;
    return type;
}

bool UpdateDeviceType(CoreHost& host) {
    QStringList models;
    for (int i = 0; i < host.TerminalCount(); ++i)
        models << host.TerminalSubItem(i, SubModel);
    const int type = DeviceTypeOfList(models);
    // An unchanged type needs neither a settings write nor a refresh of the interface.
    if (type == Settings.DeviceType) return true;
    Settings.DeviceType = type;
    if (!WriteSettingsKey(QStringLiteral("System"), QStringLiteral("DeviceType"), QString::number(type))) {
        host.ReportError(SaveSettingsErrorText());
        return false;
    }
    ApplyDeviceType(host);
    return true;
}

std::map<QString, bool> DeviceTypeVisibility(int deviceType) {
    const QString grid = QStringLiteral("cxGrid2DBTableView1Column");
    // Finger 1 belongs to Column16 and finger 10 to Column25.
    const auto fingerColumn = [&](int finger) { return grid + QString::number(15 + finger); };

    // Every name that a case below may change gets a starting value first, so the map has the same
    // keys for each type. Switching types therefore also brings back what the previous one had
    // hidden.
    std::map<QString, bool> v;
    for (const char* name : {"S_SetRing", "S_SetGroup", "S_Message", "S_Status", "S_OpenDoor", "S_Setlan",
                             "S_DownFP", "S_UpFP", "S_AttPic", "S_ClearMG", "dxRibbon1Tab5"})
        v[QLatin1String(name)] = true;
    v[QStringLiteral("S_DownLoadLog")] = false;
    v[QStringLiteral("S_ListLog")] = false;
    v[grid + QLatin1Char('2')] = true;
    // The starting state shows the columns of the first two fingers only; some types extend this
    // to ten and others hide them all.
    for (int f = 1; f <= 10; ++f)
        v[fingerColumn(f)] = f <= 2;

    const auto hide = [&](std::initializer_list<const char*> names) {
        for (const char* n : names)
            v[QLatin1String(n)] = false;
    };
    const auto fingers = [&](int from, int to, bool shown) {
        for (int f = from; f <= to; ++f)
            v[fingerColumn(f)] = shown;
    };
    const auto hideCardColumn = [&] { v[grid + QLatin1Char('2')] = false; };

    switch (deviceType) {
    case 0:
        hide({"S_SetRing", "S_SetGroup", "S_Message", "S_Status", "S_OpenDoor", "S_Setlan", "S_AttPic"});
        hideCardColumn();
        break;
    case 1:
        hide({"S_SetRing", "S_SetGroup", "S_Message", "S_Status", "S_OpenDoor", "S_AttPic"});
        hideCardColumn();
        break;
    case 2:
        hide({"S_SetGroup", "S_Message", "S_Status", "S_AttPic"});
        break;
    case 3:
        hide({"S_Status", "S_AttPic"});
        break;
    case 4:
        hide({"S_DownFP", "S_Status", "S_AttPic"});
        fingers(1, 2, false);
        break;
    case 5:
        hide({"S_SetGroup", "S_AttPic"});
        fingers(3, 10, true);
        break;
    case 6:
        fingers(3, 10, true);
        break;
    case 7:
        hide({"S_SetRing", "S_SetGroup", "S_Message", "S_DownFP", "S_Status", "S_AttPic"});
        fingers(1, 2, false);
        break;
    case 8:
    case 9:
        hide({"S_ClearMG", "S_Message", "S_SetRing", "S_SetGroup", "S_AttPic", "S_Status", "dxRibbon1Tab5"});
        break;
    case 10:
        hide({"S_SetGroup", "S_AttPic"});
        // The two log entries start hidden, and this is the only type that shows them.
        v[QStringLiteral("S_DownLoadLog")] = true;
        v[QStringLiteral("S_ListLog")] = true;
        fingers(3, 10, true);
        break;
    case 11:
        hide({"S_SetGroup", "S_AttPic", "S_DownFP", "S_UpFP"});
        fingers(1, 10, false);
        break;
    // An unlisted type keeps the starting state unchanged.
    default:
        break;
    }
    return v;
}

// Reads the type from Settings, so a new type must be stored there before this is called.
void ApplyDeviceType(CoreHost& host) {
    host.ApplyVisibility(DeviceTypeVisibility(Settings.DeviceType));
}

} // namespace polldesk
