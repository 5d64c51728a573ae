// A simulated terminal with users and templates and a database of employees, for the user tests.
#pragma once

#include "SimUsers.h"
#include "app/UnitDM.h"
#include "terminal/DeviceTestSupport.h"

#include <QSqlDatabase>
#include <QVariantList>
#include <vector>

// A terminal with users and templates reached over loopback TCP, a fresh database in the program
// folder, a `Template` folder, the busy flag set and the terminal number "3" being served.
class UserTest : public DeviceTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Statements with positional values; the test fails when one fails.
    void exec(const QString& sql, const QVariantList& values = {});
    // Rows of a query, each row its values joined by "|" (NULL as "<null>").
    QStringList rows(const QString& sql, const QVariantList& values = {});

    // A `Userinfo` row and a `UserPower` row of terminal "3".
    void addEmployee(const QString& id, const QString& name, const QString& pwd = {},
                     const QString& card = {}, int mgFlag = 0, int groupId = 0, int userFlag = 0);
    void assign(const QString& id, const QString& clientNumber = QStringLiteral("3"));

    // A user grid row with the texts of the columns the core reads.
    static QStringList gridRow(const QString& id, const QString& name = {}, const QString& pwd = {},
                               const QString& card = {}, const QString& mgFlag = QStringLiteral("0"),
                               const QString& groupId = QStringLiteral("0"),
                               const QString& userFlag = QStringLiteral("0"));

    // The data of every request of `code` the terminal received.
    std::vector<QByteArray> sent(uint8_t code) const;

    // A template of 338 bytes counting up from `seed`.
    static QByteArray templateBytes(int seed);
    // The simulated user `id` with templates for `fingers`.
    static termsim::SimUser simUser(uint64_t id, const QByteArray& name,
                                    std::initializer_list<int> fingers = {});

    // Faults of the next reply.
    static termsim::Fault statusFault(int status);
    static termsim::Fault codeFault(int replyCode);
    static termsim::Fault silentFault();
    static termsim::Fault damagedFault();

    QSqlDatabase db() const { return dm.Database(); }

    polldesk::TDM dm;
    termsim::SimUsers users{terminal};
};
