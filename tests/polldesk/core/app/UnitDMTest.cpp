// Tests the data module's connection, shared queries and table model.
#include "app/UnitDM.h"
#include "QtPrinters.h"
#include "Schema.h"
#include "TempAppFolder.h"
#include "app/MemTableModel.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

using namespace polldesk;
using namespace tallydb;

namespace {
// Runs a TDM against a temporary program folder: it opens connections, runs the shared queries and
// fills the in-memory tables through MemTableModel. Each test gets its own folder and data module,
// and the folder is declared before the module so that it exists first and is removed last. The
// query test has to open the connection, then create the schema, then insert rows. The model test
// needs no connection, because its rows live in the module's memory tables.
class UnitDMTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(DM, &dm); }
    // A failed ASSERT leaves only this helper, so the calling test goes on; the SQL text in the
    // message shows which statement failed.
    void exec(const QString& sql) {
        QSqlQuery q = dm.Qry();
        ASSERT_TRUE(q.exec(sql)) << sql.toStdString();
    }
    TempAppFolder folder;
    TDM dm;
};
} // namespace

TEST_F(UnitDMTest, OpensTheNamedSqliteFileOrFails) {
    QString error;
    ASSERT_TRUE(dm.Open("Provider=SQLite;Data Source=Tallydb.db", &error)) << error.toStdString();
    EXPECT_TRUE(dm.IsOpen());
    EXPECT_TRUE(QFile::exists(folder.file("Tallydb.db"))); // relative to the program folder
    EXPECT_EQ(dm.Database().connectionName(), TDM::ConnectionName);

    // Four separate reasons to fail: a missing folder, a provider other than SQLite, no data
    // source, and a file that is not a database.
    const char* unreachable[] = {
        "Provider=SQLite;Data Source=/no/such/folder/Tallydb.db",
        "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=Tallydb.mdb",
        "Provider=SQLite",
        "Provider=SQLite;Data Source=NotADb.db",
    };
    QFile junk(folder.file("NotADb.db"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // SQLite opens files lazily and knows a database by its header, so this file can be opened but
    // not used. Open has to find that out itself.
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    for (const char* c : unreachable) {
        EXPECT_FALSE(dm.Open(c, &error)) << c;
        // The first pass also proves that a failed Open does not leave the good connection from
        // above in use.
        EXPECT_FALSE(dm.IsOpen()) << c;
    }
    EXPECT_FALSE(QFile::exists(folder.file("Tallydb.mdb")));
    EXPECT_EQ(QFile(folder.file("NotADb.db")).size(), 4096);
}

TEST_F(UnitDMTest, SharedQueriesOnAFreshDatabase) {
    ASSERT_TRUE(dm.Open(folder.dbConnection()));
    QSqlDatabase db = dm.Database();
    ASSERT_TRUE(EnsureSchema(db));
    UpgradeSchema(db);
    ASSERT_TRUE(LoadStatusTable(db));
    exec("INSERT INTO Userinfo (Userid, Name) VALUES ('7', 'Li')");
    // The five punches straddle the searched range by one second at each end: 23:59:59 on the day
    // before and 00:00:01 after the upper bound must both stay out.
    exec("INSERT INTO Checkinout (Userid, CheckTime, CheckType) VALUES ('7', '2013-04-30 23:59:59', 'I')");
    exec("INSERT INTO Checkinout (Userid, CheckTime, CheckType) VALUES ('7', '2013-05-01 00:00:00', 'I')");
    exec("INSERT INTO Checkinout (Userid, CheckTime, CheckType) VALUES ('7', '2013-05-01 18:00:00', 'O')");
    exec("INSERT INTO Checkinout (Userid, CheckTime, CheckType) VALUES ('7', '2013-05-02 00:00:00', 'I')");
    exec("INSERT INTO Checkinout (Userid, CheckTime, CheckType) VALUES ('7', '2013-05-02 00:00:01', 'O')");

    // The single day 1 May is asked for as 2013-05-01 .. 2013-05-02, as the record search does.
    QSqlQuery r = dm.QryRecord("2013-05-01", "2013-05-02");
    ASSERT_TRUE(r.isActive());
    QStringList times;
    while (r.next())
        times << r.value("CheckTime").toString();
    // Both bounds are inclusive, so the punch at exactly midnight on 2 May is returned with those
    // of 1 May.
    EXPECT_EQ(times, QStringList({"2013-05-01 00:00:00", "2013-05-01 18:00:00", "2013-05-02 00:00:00"}));

    QSqlQuery u = dm.QryUser();
    ASSERT_TRUE(u.next());
    EXPECT_EQ(u.value("Name").toString(), "Li");
    QSqlQuery s = dm.QryStatus();
    int rows = 0;
    // The running counter checks that the ids start at 0 and rise without gaps, and also counts
    // the rows.
    while (s.next())
        EXPECT_EQ(s.value("Statusid").toInt(), rows++);
    EXPECT_EQ(rows, 16);
    EXPECT_TRUE(dm.QryRecStatus().isActive());
    EXPECT_TRUE(dm.QryMachine().isActive());
}

TEST_F(UnitDMTest, TableModelShowsTheRows) {
    EXPECT_TRUE(dm.MemRecord.rows.empty());
    MemTableModel<MemRecordRow> model(dm.MemRecord);
    EXPECT_EQ(model.columnCount(), 14);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.headerData(5, Qt::Horizontal).toString(), "Udate");

    MemRecordRow row;
    row.Ucode = "12";
    row.Udate = "2014-01-02 03:04:05";
    row.UAttFlag = 3;
    model.append(row);
    row.Ucode = "13";
    model.append(row);
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.data(model.index(1, 0)).toInt(), 2); // Lsh counts insertions
    EXPECT_EQ(model.data(model.index(1, model.columnOf("Ucode"))).toString(), "13");
    EXPECT_EQ(model.data(model.index(0, model.columnOf("UAttFlag"))).toInt(), 3);
    // Row 2 is one past the end and must give an invalid QVariant.
    EXPECT_FALSE(model.data(model.index(2, 0)).isValid());

    ASSERT_TRUE(model.setHeaderData(1, Qt::Horizontal, "编号"));
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "编号");
    // The caption can be translated while ColumnNameRole still gives the field name.
    EXPECT_EQ(model.headerData(1, Qt::Horizontal, ColumnNameRole).toString(), "Ucode");

    model.clear();
    EXPECT_EQ(model.rowCount(), 0);
    // Clearing also restarts the numbering: the next Lsh is 1, not 3.
    EXPECT_EQ(model.append(row).Lsh, 1);

    MemTableModel<MemUserRow> users(dm.MemUser);
    MemTableModel<MemMessageRow> messages(dm.MemMessage);
    MemTableModel<MemAttPicRow> photos(dm.MemAttPic);
    EXPECT_EQ(users.columnCount(), 11);
    EXPECT_EQ(messages.columnCount(), 9);
    EXPECT_EQ(photos.columnCount(), 6);
    EXPECT_EQ(photos.headerData(5, Qt::Horizontal).toString(), "USecond");
}
