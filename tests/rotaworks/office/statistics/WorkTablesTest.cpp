// Tests the layouts of the work tables and the data module's calculated fields.
#include "tables/WorkTables.h"
#include "Clock.h"
#include "OfficeFixture.h"
#include "app/OfficeSettings.h"
#include "database/DataModule.h"
#include "records/UnitRecord.h"

using namespace rotaworks;
using namespace Qt::StringLiterals;

namespace {

// "name:kind[size]" per field, the indexes after a "|".
QString describe(const TableLayout& l) {
    // The result is compared as one string, so the order of fields and of indexes counts, not just
    // their presence. A text field Ucode of 20 gives "Ucode:T20" and an integer TimeID gives
    // "TimeID:I".
    QStringList parts;
    for (const auto& f : l.fields) {
        // The last branch takes every kind not tested before it, so a kind added to FieldKind
        // would also read as "A" here until it gets a letter of its own.
        const char* kind = f.kind == FieldKind::Text      ? "T"
                           : f.kind == FieldKind::Integer ? "I"
                           : f.kind == FieldKind::Float   ? "F"
                           : f.kind == FieldKind::Boolean ? "B"
                                                          : "A";
        // Only texts carry a size; for the other kinds the size is left out, so a change of it
        // there goes unnoticed by these comparisons.
        parts << f.name + ":" + kind + (f.kind == FieldKind::Text ? QString::number(f.size) : QString());
    }
    QStringList indexes;
    for (const auto& i : l.indexes)
        indexes << i.name + "=" + i.fields.join(';');
    return parts.join(' ') + " | " + indexes.join(' ');
}

// The 30 fields that MemTab and MemUClass both begin with. MemTab puts MaxFlag and AutoClass
// between this part and the tail, while MemUClass goes straight on to the tail and ends with
// UDate2.
const char* const kSlotHead =
    "Ucode:T20 UDate:T10 Udept:T50 Uname:T50 TimeName:T20 TimeID:I OnTime:T16 OffTime:T16 SOntime:T16 "
    "SOfftime:T16 EOntime:T16 EOfftime:T16 LateTime:I EarlyTime:I OnFlag:B OffFlag:B Workday:F WorkLong:I "
    "AOntime:T19 AOfftime:T19 TLate:T8 TEarly:T8 TAdd:T8 IsNoIn:B IsNoOut:B IsNowork:B IsFreeTime:B "
    "IsOverTime:B Memo:T20 AbnorFlag:I";
const char* const kSlotTail = "OnView:T8 OffView:T8 APassfromtime:T19 APasstotime:T19 PassfromView:T8 "
                              "PasstoView:T8 FLate:F FAbsent:F FAdd:F";

} // namespace

// Spells out each layout in full, so that adding, moving, resizing or renaming a field fails here
// until the expected text is changed with it.
TEST(WorkTablesTest, LayoutsAreExact) {
    QString days;
    // Each name brings its own leading space, so the list can follow "Udept:T50" directly and "
    // TotalDay" can follow it.
    for (int d = 1; d <= 31; ++d)
        days += QStringLiteral(" Day%1:T10").arg(d);
    // Held in a variable because two tables, MemRecord and MemRecord2, must both have exactly this
    // layout.
    const QString record =
        "Lsh:A Ucode:T20 Checktime:T19 Udept:T50 Uname:T50 Utype:T1 Utypename:T20 Sensorid:T10 "
        "Timename:T20 Disposeplan:T20 Errorshow:T20 Checked:B WorkCode:I | PKey=Lsh "
        "PrimaryKey=Ucode;Checktime";
    // The first seven entries stand in the same order as the layouts array below, which is matched
    // to them by index; the eighth is compared by itself as tables[7].
    const std::pair<const char*, QString> tables[] = {
        {"MemTab",
         QString(kSlotHead) + " MaxFlag:I AutoClass:B " + kSlotTail + " | PrimaryKey=UDate;TimeName"},
        {"MemUClass", QString(kSlotHead) + " " + kSlotTail + " UDate2:T10 | PrimaryKey=UDate;TimeName"},
        {"MemRecord", record},
        {"MemAbnor",
         "Lsh:A Ucode:T20 Udept:T50 Uname:T50 Begintime:T19 Endtime:T19 Abnorshow:T20 Timelong:T20 "
         "Workday:F Remark:T20 | PKey=Lsh PrimaryKey=Ucode;Begintime"},
        {"MemStat",
         "Lsh:A Udept:T50 Ucode:T20 Uname:T50 FLate:F FAbsent:F FAdd:F | PKey=Lsh PrimaryKey=Ucode"},
        {"MemDay", "Ucode:T20 Uname:T50 Udept:T50" + days + " TotalDay:T10 | PrimaryKey=Ucode"},
        {"MemClass", "Ucode:T20 UDate:T10 TimeName:T20 OnTime:T16 OffTime:T16 | PrimaryKey=UDate;TimeName"},
        {"MemStat of the statistics window", "Lsh:A Udept:T20 Ucode:T20 Uname:T30 Normal:F Actual:F "
                                             "Latetime:F Earlytime:F Absenttime:F Overtime:F "
                                             "WOvertime:F HOvertime:F FOvertime:F Freeovertime:F Noin:I "
                                             "Noout:I Awaytime:F Busyleave:F Leave:F 病假:F "
                                             "Worktime:F Attrate:F | PKey=Lsh PrimaryKey=Ucode"},
    };
    // Built without the office fixture or a database connection: the layouts are there from
    // construction.
    TDM dm;
    const TableLayout* layouts[] = {&dm.MemTab.layout(),   &dm.MemUClass.layout(), &dm.MemRecord.layout(),
                                    &dm.MemAbnor.layout(), &dm.MemStat.layout(),   &dm.MemDay.layout(),
                                    &dm.MemClass.layout()};
    // Runs over the seven layouts, not over the eight entries of tables; the name is printed on
    // failure because the index alone would say little.
    for (size_t i = 0; i < std::size(layouts); ++i)
        EXPECT_EQ(describe(*layouts[i]), tables[i].second) << tables[i].first;
    EXPECT_EQ(describe(dm.MemRecord2.layout()), record);
    // The leave class given here must come out as a field of its own between Leave and Worktime.
    EXPECT_EQ(describe(MemStatStatisticsLayout({"病假"})), tables[7].second);
    // 30 fields of the head, MaxFlag and AutoClass, and 9 of the tail make 41.
    EXPECT_EQ(dm.MemTab.layout().fields.size(), 41u);
    EXPECT_TRUE(dm.MemTab.rows().empty());
}

// The grids show a punch at exactly midnight as its date alone; the rows keep the full moment, which
// corrections write back to the database.
TEST(WorkTablesTest, GridsShowAPunchAtMidnightAsItsDate) {
    // The neighbours of midnight, one second before and one after, must keep their time, and so
    // must noon; an empty text stays empty.
    const struct {
        const char* stored;
        const char* shown;
    } cases[] = {
        {"2024-03-05 00:00:00", "2024-03-05"},
        {"2024-03-05 00:00:01", "2024-03-05 00:00:01"},
        {"2024-03-04 23:59:59", "2024-03-04 23:59:59"},
        {"2024-03-05 12:00:00", "2024-03-05 12:00:00"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        MemRecord r;
        r.Checktime = c.stored;
        EXPECT_EQ(FieldValue(r, "Checktime").toString(), c.shown);
        // Read from the member itself, past FieldValue, to show that the shortening happens on
        // reading and leaves the stored text whole.
        EXPECT_EQ(QString(r.Checktime), c.stored);
        MemTab slot;
        slot.AOntime = slot.AOfftime = c.stored;
        // Built only after both moments are set, since the view takes its content from the slot
        // handed to it.
        const MemUClass view(slot);
        for (const char* field : {"AOntime", "AOfftime"}) {
            EXPECT_EQ(FieldValue(slot, field).toString(), c.shown);
            EXPECT_EQ(FieldValue(view, field).toString(), c.shown);
        }
    }
}

// The view's row of a slot keeps its texts compactly: every field reads as the slot's, whatever form
// its text takes (names, dates, moments, lengths of time, short codes, empty and null texts).
TEST(WorkTablesTest, ASlotsViewRowReadsEveryFieldAsTheSlot) {
    MemTab slot;
    const QString texts[] = {"1001",
                             "2024-03-05",
                             u"研发部"_s,
                             u"张三"_s,
                             u"早班"_s,
                             "2024-03-05 08:00",
                             "2024-03-05 17:30",
                             "2024-03-05 07:00",
                             "2024-03-05 09:00",
                             "2024-03-05 17:00",
                             "2024-03-06 00:30",
                             "2024-03-05 08:03:09",
                             "2024-03-05 00:00:00",
                             "00:03:09",
                             "",
                             "123:00:00",
                             u"事假;病假"_s,
                             "08:03",
                             "17:31",
                             "2024-03-05 10:00:00",
                             "2024-03-05 10:45:30",
                             "10:00",
                             QString()};
    // Paired with texts by position: texts[16], the two leave names joined by a semicolon, goes to
    // Memo, and the null text at the end goes to PasstoView. Reordering one list alone changes
    // which form each field is tried with.
    QString* fields[] = {&slot.Ucode,       &slot.UDate,        &slot.Udept,     &slot.Uname,
                         &slot.TimeName,    &slot.OnTime,       &slot.OffTime,   &slot.SOntime,
                         &slot.SOfftime,    &slot.EOntime,      &slot.EOfftime,  &slot.AOntime,
                         &slot.AOfftime,    &slot.TLate,        &slot.TEarly,    &slot.TAdd,
                         &slot.Memo,        &slot.OnView,       &slot.OffView,   &slot.APassfromtime,
                         &slot.APasstotime, &slot.PassfromView, &slot.PasstoView};
    // Stops the build when a field is added without a text for it, or the other way round;
    // otherwise the loop below could read past the end of texts.
    static_assert(std::size(texts) == std::size(fields));
    for (size_t i = 0; i < std::size(fields); ++i)
        *fields[i] = texts[i];
    // Values of the kinds other than text, with a negative integer among them. 0.5 and 0.25 are
    // exact in binary, so plain equality is enough below.
    slot.TimeID = 3;
    slot.Workday = 0.5;
    slot.FLate = 0.25;
    slot.AbnorFlag = -1;
    slot.IsOverTime = true;
    const MemUClass view(slot);
    for (const FieldDef& f : MemTabLayout().fields) {
        // MaxFlag and AutoClass are in MemTab's layout alone, so the view has nothing to compare
        // for them.
        if (MemUClassLayout().indexOf(f.name) < 0) continue;
        SCOPED_TRACE(qPrintable(f.name));
        const QVariant want = FieldValue(slot, f.name);
        const QVariant got = FieldValue(view, f.name);
        EXPECT_EQ(got, want);
        // Two QStrings compare equal when one is null and the other merely empty, so the check
        // above can't tell them apart. TEarly is empty and PasstoView null, and each must stay as
        // it was.
        if (f.kind == FieldKind::Text) {
            EXPECT_EQ(got.toString().isNull(), want.toString().isNull());
        }
    }
}

TEST(WorkTablesTest, RowsReadByFieldAndLeaveClassesByPosition) {
    WorkTable<MemRecord> records(MemRecordLayout());
    // A blank row goes first, so that the next one must be numbered 2 and stands at index 1.
    records.append(MemRecord{});
    MemRecord r;
    r.Ucode = "7";
    r.Checked = true;
    EXPECT_EQ(records.append(r).Lsh, 2);
    EXPECT_EQ(FieldValue(records.rows()[1], "checktime").toString(), "");
    EXPECT_EQ(FieldValue(records.rows()[1], "Ucode").toString(), "7");
    EXPECT_EQ(FieldValue(records.rows()[1], "Checked").toBool(), true);
    // Clearing also starts the numbering again: the next row gets 1, not 3.
    records.clear();
    EXPECT_EQ(records.append(r).Lsh, 1);

    MemDay day;
    // The array counts from 0 and the field names from 1, so Day[30] is Day31, the last day.
    day.Day[30] = "休";
    EXPECT_EQ(FieldValue(day, "Day31").toString(), "休");

    // Class names that look like fields, or like SQL, are values by position only.
    const TableLayout stat = MemStatStatisticsLayout({"Normal", "x'; DROP TABLE MemStat;--", "Worktime"});
    MemStat s;
    s.Normal = 1;
    s.Worktime = 8;
    // One value for each leave class, in the order in which the class names were given to the
    // layout.
    s.LeaveClassValues = {2, 3, 4};
    const auto value = [&](int column) { return FieldValue(s, column, stat).toDouble(); };
    // Two fields are now called Normal: the fixed one at 4 and the leave class at 19. The lookup
    // by name must find the fixed one, whose value is 1, and not the leave class with 2.
    EXPECT_EQ(value(stat.indexOf("Normal")), 1);
    EXPECT_EQ(value(stat.leaveFirst), 2);
    EXPECT_EQ(value(stat.leaveFirst + 1), 3);
    EXPECT_EQ(value(stat.leaveFirst + 2), 4);
    // Worktime is next to last, before Attrate. With three leave classes at 19 to 21 there are 24
    // fields, so this reads column 22; it goes by position because a leave class bears the same
    // name.
    EXPECT_EQ(value(static_cast<int>(stat.fields.size()) - 2), 8);
    // A column beyond the layout gives an invalid value instead of reading out of range.
    EXPECT_FALSE(FieldValue(s, 99, stat).isValid());
}

TEST_F(OfficeTest, CalculatedFieldsOfTheDataModule) {
    ReadSettings();
    connect();
    // Case matters: "I" and "i" are different types. The flag decides what becomes of an unknown
    // code such as "M": true gives the code back, false gives an empty text.
    const std::tuple<const char*, bool, const char*> types[] = {
        {"I", true, "上班签到"}, {"i", true, "加班到"}, {"1", true, "外出回"},
        {"M", true, "M"},        {"M", false, ""},      {"o", false, "加班退"},
    };
    for (const auto& [code, keep, name] : types)
        EXPECT_EQ(TDM::RecordTypeName(code, keep), QString::fromUtf8(name)) << code;
    EXPECT_EQ(TDM::EditTypeName(1), "增加");
    EXPECT_EQ(TDM::EditTypeName(3), "删除");
    EXPECT_EQ(TDM::EditTypeName(4), "");
    EXPECT_EQ(TDM::EditTypeName(QVariant()), "");
    EXPECT_EQ(TDM::UnitsName(2), "月");
    EXPECT_EQ(TDM::UnitsName(3), "");
    EXPECT_EQ(TDM::UseridInt("00123"), QVariant(123));
    // One more than the largest 32-bit integer, 2147483647. Overflow, trailing letters and an
    // empty text all give an invalid value rather than 0 or a partial number.
    EXPECT_FALSE(TDM::UseridInt("2147483648").isValid());
    EXPECT_FALSE(TDM::UseridInt("12a").isValid());
    EXPECT_FALSE(TDM::UseridInt("").isValid());

    // Class 0 is stored under another name on purpose: LeaveTypeName must answer 公出 for 0 whatever
    // the table says, while 5 is looked up and the absent 6 gives an empty text.
    exec("INSERT INTO LeaveClass (Classid, Classname) VALUES (0, '事假'), (5, '病假')");
    EXPECT_EQ(dm->LeaveTypeName(0), "公出");
    EXPECT_EQ(dm->LeaveTypeName(5), "病假");
    EXPECT_EQ(dm->LeaveTypeName(6), "");

    exec("INSERT INTO Schedule (Schid, Schname) VALUES (1, '白班'), (2, '夜班')");
    exec("INSERT INTO Usershift (Userid, Schid, BeginDate, EndDate) VALUES ('7', 1, '2024-01-01', "
         "'2024-12-31'), "
         "('7', 2, '2024-03-01', '2024-03-31'), ('8', 3, '2024-01-01', '2024-12-31')");
    // On 5 March both assignments of user 7 apply, and the one for March alone must win over the
    // one for the whole year. On 1 April only the yearly one is left, and on 1 January 2025
    // neither.
    EXPECT_EQ(dm->UserClassOn("7", QDate(2024, 3, 5)), "夜班");
    EXPECT_EQ(dm->UserClassOn("7", QDate(2024, 4, 1)), "白班");
    EXPECT_EQ(dm->UserClassOn("7", QDate(2025, 1, 1)), "");
    EXPECT_EQ(dm->UserClassOn("8", QDate(2024, 3, 5)), ""); // the shift no longer exists

    // Lookups and calculated fields as a grid shows them.
    exec("INSERT INTO Dept (Deptid, DeptName, SupDeptid) VALUES (4, '生产部', 0)");
    exec("INSERT INTO Userinfo (Userid, Name, Deptid) VALUES ('7', '张三', 4)");
    exec("INSERT INTO Checkinout (Userid, CheckTime, CheckType) VALUES ('7', '2024-03-05 08:00:00', 'I')");
    ASSERT_TRUE(dm->ResetDeptUserQueries());
    ASSERT_TRUE(dm->QryUser.open());
    // The browser's search brings each punch's name and department; no list of employees is read.
    dm->Qryrecord.setStatement(TFrmRecord::SearchStatement("1 = 1"));
    // The two bounds span one whole day to the second, so the punch at 08:00:00 falls inside; the
    // condition "1 = 1" narrows nothing further.
    dm->Qryrecord.setParam("Rq1", "2024-03-05 00:00:00");
    dm->Qryrecord.setParam("Rq2", "2024-03-05 23:59:59");
    ASSERT_TRUE(dm->Qryrecord.open());
    EXPECT_EQ(dm->QryUser.fieldValue(0, "DeptName").toString(), "生产部");
    // Userid is a text in the table; this calculated field gives it as a number.
    EXPECT_EQ(dm->QryUser.fieldValue(0, "Userid_int").toInt(), 7);
    EXPECT_EQ(dm->Qryrecord.fieldValue(0, "Username").toString(), "张三");
    EXPECT_EQ(dm->Qryrecord.fieldValue(0, "Deptname").toString(), "生产部");
    EXPECT_EQ(dm->Qryrecord.fieldValue(0, "Typename").toString(), "上班签到");

    // UserClass is worked out for the current day, so the clock is fixed on a date when user 7 has
    // the night shift; on a real date after 2024 no assignment would apply.
    platform::setClock([] { return QDateTime(QDate(2024, 3, 5), QTime(9, 0)); });
    dm->QryUserClass.setStatement("Select * from Userinfo where Userid=:Userid");
    dm->QryUserClass.setParam("Userid", "7");
    ASSERT_TRUE(dm->QryUserClass.open());
    EXPECT_EQ(dm->QryUserClass.fieldValue(0, "UserClass").toString(), "夜班");
    // Set while the query is already open: the same row now reads empty, so the field is
    // calculated at each reading and not kept from the opening.
    dm->SkipUserClassCalc = true;
    EXPECT_EQ(dm->QryUserClass.fieldValue(0, "UserClass").toString(), "");
    // Takes the fixed time away again, so that it doesn't carry over into tests that run later in
    // the same process.
    platform::setClock(nullptr);
}
