// Tests that the traffic log never shows a user's password, whichever way user records travel.
#include "Clock.h"
#include "users/UserBackup.h"
#include "users/UserRestore.h"
#include "users/UserTestSupport.h"

#include <QFile>

using namespace polldesk;

namespace {

const QString kCaption = QStringLiteral("1[T]");

class UserTrafficLogTest : public UserTest {
protected:
    QString log() const { return folder.readText("Log/" + platform::now().toString("yyyy-MM-dd") + ".txt"); }
};

} // namespace

// Users with the password 123456 (field 61 E2 40) go to and come from the terminal in the three
// record sizes: every user record frame in the log shows "**" for the field and nothing else is
// masked.
TEST_F(UserTrafficLogTest, PasswordFieldsAreMaskedInEveryUserRecordFrame) {
    ASSERT_TRUE(connect("UR700")); // no fingerprints: only records travel
    users.InstallCounters();
    const QString field = QStringLiteral(" 61 E2 40");
    struct Case {
        UserRecordKind kind;
        uint8_t read, write;
    };
    const Case cases[] = {{UserRecordKind::Rec27, Cmd::ReadUsers27, Cmd::WriteUsers27},
                          {UserRecordKind::Rec30, Cmd::ReadUsers30, Cmd::WriteUsers30},
                          {UserRecordKind::Rec84, Cmd::ReadUsers84, Cmd::WriteUsers84}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.read));
        QFile::remove(folder.file("Log/" + platform::now().toString("yyyy-MM-dd") + ".txt"));
        users.clear();
        for (int i = 1; i <= 3; ++i) {
            termsim::SimUser u = simUser(uint64_t(700 + i), "U" + QByteArray::number(i));
            u.password = {0x61, 0xE2, 0x40};
            users.add(u);
        }
        exec("DELETE FROM UserPower");
        exec("DELETE FROM Userinfo");
        addEmployee("800", "Restored", "123456");
        ASSERT_TRUE(BackupUsers(host, c.kind, kCaption, 1));
        ASSERT_TRUE(RestoreUsers(host, c.kind, kCaption, 1));
        const QString text = log();
        EXPECT_FALSE(text.contains(field)) << text.toStdString();
        // The first frame of a code, a request's without its time.
        const auto frame = [&](uint8_t code) {
            const QString hexCode = QStringLiteral(" %1").arg(code, 2, 16, QLatin1Char('0')).toUpper();
            for (const QString& line : text.split("\r\n")) {
                const QString f = line.size() > 9 && line[2] == ':' ? line.mid(9) : line;
                if (f.mid(15, 3) == hexCode) return f;
            }
            return QString();
        };
        // The reply of the backup holds the three users; the restore writes them and employee 800.
        EXPECT_EQ(frame(uint8_t(c.read + 0x80)).count(" ** ** **"), 3);
        EXPECT_EQ(frame(c.write).count(" ** ** **"), 4);
        EXPECT_EQ(frame(c.write).count("**"), 4 * 3);
    }
}
