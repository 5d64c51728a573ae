// A simulated terminal with users and templates and a database of employees, for the user tests.
#include "users/UserTestSupport.h"

#include "DbTestSupport.h"
#include "Schema.h"

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

using namespace polldesk;
using namespace tallydb;

// Gives a user test its surroundings: SetUp opens a database in the terminal fixture's folder,
// creates the tables and a Template folder, and sets the global busy flag, which TearDown clears
// again for the next test. Tests fill the tables through exec, addEmployee and assign, read them
// back as joined strings through rows, and look at the terminal's side through sent. The static
// helpers build grid rows, templates, simulated users and faults without touching the fixture.
void UserTest::SetUp() {
    DeviceTest::SetUp();
    QString error;
    // A failed ASSERT ends SetUp at that point; GoogleTest then skips the test body but still runs
    // TearDown.
    ASSERT_TRUE(dm.Open(folder.dbConnection(), &error))
        << error.toStdString();
    QSqlDatabase d = dm.Database();
    ASSERT_TRUE(EnsureSchema(d, &error)) << error.toStdString();
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("Template")));
    BusyFlag = 1;
    host.CurrentClientNumber = QStringLiteral("3");
}

void UserTest::TearDown() {
    BusyFlag = 0;
    DeviceTest::TearDown();
}

// The ASSERT returns from this helper alone, so after a failed statement the calling test is
// marked failed but carries on.
void UserTest::exec(const QString& sql, const QVariantList& values) {
    QString error;
    ASSERT_TRUE(RunSql(dm.Database(), sql, values, &error))
        << sql.toStdString() << ": " << error.toStdString();
}

// ASSERT needs a void function, so this uses EXPECT; a failed query yields an empty list.
QStringList UserTest::rows(const QString& sql, const QVariantList& values) {
    QSqlQuery q(dm.Database());
    EXPECT_TRUE(q.prepare(sql)) << q.lastError().text().toStdString();
    for (const QVariant& v : values)
        q.addBindValue(v);
    EXPECT_TRUE(q.exec()) << sql.toStdString() << ": " << q.lastError().text().toStdString();
    QStringList out;
    while (q.next()) {
        QStringList cells;
        // A NULL would turn into an empty text, so it gets its own mark: the values 5 and NULL
        // give "5|<null>".
        for (int i = 0; i < q.record().count(); ++i)
            cells << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

void UserTest::addEmployee(const QString& id, const QString& name, const QString& pwd, const QString& card,
                           int mgFlag, int groupId, int userFlag) {
    exec(QStringLiteral("INSERT INTO Userinfo (Userid, Name, Pwd, Cardnum, MgFlag, Groupid, UserFlag) "
                        "VALUES (?, ?, ?, ?, ?, ?, ?)"),
         {id, name, pwd, card, mgFlag, groupId, userFlag});
    assign(id);
}

void UserTest::assign(const QString& id, const QString& clientNumber) {
    exec(QStringLiteral("INSERT INTO UserPower (Userid, ClientNumber, PowerFlag) VALUES (?, ?, 1)"),
         {id, clientNumber});
}

QStringList UserTest::gridRow(const QString& id, const QString& name, const QString& pwd, const QString& card,
                              const QString& mgFlag, const QString& groupId, const QString& userFlag) {
    // Indexing does not grow the list, so the column constants must stay below 15; columns not set
    // here stay empty.
    QStringList row(15);
    row[UserColUserid] = id;
    row[UserColCardnum] = card;
    row[UserColName] = name;
    row[UserColPwd] = pwd;
    row[UserColMgFlag] = mgFlag;
    row[UserColGroupid] = groupId;
    row[UserColUserFlag] = userFlag;
    return row;
}

std::vector<QByteArray> UserTest::sent(uint8_t code) const {
    std::vector<QByteArray> out;
    for (const auto& r : terminal.received())
        if (r.code == code) out.push_back(r.data);
    return out;
}

QByteArray UserTest::templateBytes(int seed) {
    QByteArray t(338, '\0');
    // Values wrap at 256: with seed 17, byte 239 is 0.
    for (int i = 0; i < t.size(); ++i)
        t[i] = char((seed + i) & 0xFF);
    return t;
}

termsim::SimUser UserTest::simUser(uint64_t id, const QByteArray& name, std::initializer_list<int> fingers) {
    termsim::SimUser u;
    u.id = id;
    u.name = name;
    // User 2 with finger 3 gets seed 35. As bytes wrap, ids 16 apart share templates: users 1 and
    // 17 both start finger 2 at 18.
    for (int f : fingers)
        u.templates[f] = templateBytes(int(id) * 16 + f);
    return u;
}

termsim::Fault UserTest::statusFault(int status) {
    termsim::Fault f;
    f.status = status;
    return f;
}

termsim::Fault UserTest::codeFault(int replyCode) {
    termsim::Fault f;
    f.replyCode = replyCode;
    return f;
}

termsim::Fault UserTest::silentFault() {
    termsim::Fault f;
    f.noAnswer = true;
    return f;
}

termsim::Fault UserTest::damagedFault() {
    termsim::Fault f;
    f.badChecksum = true;
    return f;
}
