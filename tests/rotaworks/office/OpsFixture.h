// A connected database with an operator logged in and writers of departments, employees, punches.
#pragma once

#include "OfficeFixture.h"
#include "OwnPgServer.h"
#include "Schema.h"
#include "app/OfficeGlobals.h"
#include "app/OfficeSettings.h"
#include "app/Rights.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

// A connected database with the texts of the settings read and an operator logged in, plus small
// writers of departments, employees, operators and punches.
class OpsTest : public OfficeTest {
protected:
    void SetUp() override {
        OfficeTest::SetUp();
        rotaworks::ReadSettings();
        connect();
        rotaworks::BasePar.Company = "总公司";
    }

    // Starts a server of the test's own (one it may restart or stop) and connects the data module
    // to it with a fresh schema.
    void connectOwnServer(OwnPgServer& server) {
        QString error;
        ASSERT_TRUE(server.Start(&error)) << error.toStdString();
        ASSERT_TRUE(dm->Connect(server.Setting(), &error)) << error.toStdString();
        QSqlDatabase d = db();
        ASSERT_TRUE(tallydb::EnsureSchema(d, &error)) << error.toStdString();
    }
    // Exactly one box came, an error box that gives a reason.
    void expectOneErrorWithAReason() {
        EXPECT_EQ(messages.kinds, std::vector<platform::MsgKind>({platform::MsgKind::Error}));
        ASSERT_EQ(messages.boxes.size(), 1);
        EXPECT_FALSE(messages.boxes[0].trimmed().isEmpty());
    }

    int dept(const QString& name, int parent) {
        QSqlQuery q(db());
        q.prepare("INSERT INTO Dept (DeptName, SupDeptid) VALUES (?, ?)");
        q.addBindValue(name);
        q.addBindValue(parent);
        EXPECT_TRUE(q.exec()) << name.toStdString();
        return q.lastInsertId().toInt();
    }
    void employee(const QString& userid, const QString& name, int deptid) {
        QSqlQuery q(db());
        q.prepare("INSERT INTO Userinfo (Userid, Name, Deptid) VALUES (?, ?, ?)");
        q.addBindValue(userid);
        q.addBindValue(name);
        q.addBindValue(deptid);
        EXPECT_TRUE(q.exec()) << userid.toStdString();
    }
    int addOperator(const QString& name, const QString& pwd, const QString& authority, const QString& depts) {
        QSqlQuery q(db());
        q.prepare("INSERT INTO OPinfo (Name, Pwd, Authority, Deptpower) VALUES (?, ?, ?, ?)");
        q.addBindValue(name);
        q.addBindValue(pwd);
        q.addBindValue(authority);
        q.addBindValue(depts);
        EXPECT_TRUE(q.exec()) << name.toStdString();
        return q.lastInsertId().toInt();
    }
    // The operator of that id becomes the logged-in one.
    void login(int opid) {
        QSqlQuery q(db());
        q.prepare("SELECT Name, Authority, Deptpower FROM OPinfo WHERE OPid = ?");
        q.addBindValue(opid);
        ASSERT_TRUE(q.exec() && q.next());
        rotaworks::CZY.OPid = opid;
        rotaworks::CZY.Name = q.value(0).toString();
        rotaworks::CZY.Authority = q.value(1).toString();
        rotaworks::CZY.Deptpower = q.value(2).toString();
        rotaworks::CZY.DeptIds = rotaworks::DeptPowerToIdList(rotaworks::CZY.Deptpower);
        rotaworks::CZY.LoggedIn = true;
    }
    // Rows of a statement, each row's columns joined by "|".
    QStringList rows(const QString& sql) {
        QStringList r;
        QSqlQuery q(db());
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < q.record().count(); ++i)
                cells << (q.value(i).isNull() ? QStringLiteral("NULL") : q.value(i).toString());
            r << cells.join('|');
        }
        return r;
    }
};
