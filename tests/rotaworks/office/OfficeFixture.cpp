// A program folder of its own with the office globals reset and dialogs scripted, for office tests.
#include "OfficeFixture.h"

#include "DbTestSupport.h"
#include "Schema.h"
#include "SqlDialect.h"
#include "app/OfficeGlobals.h"
#include "app/OfficeLang.h"
#include "app/OfficeSettings.h"
#include "widgets/Dialogs.h"

#include <QFile>
#include <QSettings>
#include <QSqlRecord>

using namespace rotaworks;

void OfficeTest::SetUp() {
    // setPath affects only QSettings objects made after it, so it comes before the rest of the
    // setup.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, store.path());
    CZY = TCZY{};
    BasePar = TBasePar{};
    Rule = {};
    RulesLoaded = false;
    Selinfo = TSelinfo{};
    FontSet = TFontSet{};
    ChildDeptIds.clear();
    MainSettings = TMainSettings{};
    SetLanguage(QStringLiteral("Chinese"));
    SetLangCodePage(0);
    dm = std::make_unique<TDM>();
    // DM is a plain pointer to the object that dm owns, and is valid only until TearDown.
    DM = dm.get();
}

// The handlers are cleared so that none set by one test reaches the next. DM is nulled before its
// object is destroyed, so it never dangles.
void OfficeTest::TearDown() {
    setModalRunner(nullptr);
    setSaveFileHandler(nullptr);
    DM = nullptr;
    dm.reset();
}

void OfficeTest::writeFile(const QString& name, const QString& text) {
    writeBytes(name, text.toUtf8());
}

void OfficeTest::writeBytes(const QString& name, const QByteArray& bytes) {
    {
        QFile f(folder.file(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    // Setting the current language again after a .sta file is written lets the call run with the
    // new content on disk.
    if (name.endsWith(QLatin1String(".sta"), Qt::CaseInsensitive)) SetLanguage(Language());
}

// A failed ASSERT returns from this method only, so the calling test goes on unless it checks for
// fatal failures itself.
void OfficeTest::connect() {
    QString error;
    ASSERT_TRUE(dm->Connect(folder.dbConnection(), &error))
        << error.toStdString();
    QSqlDatabase d = db();
    ASSERT_TRUE(tallydb::EnsureSchema(d, &error)) << error.toStdString();
}

bool OfficeTest::exec(const QString& sql) {
    QString error;
    const bool ok = RunSql(db(), sql, {}, &error);
    EXPECT_TRUE(ok) << sql.toStdString() << ": " << error.toStdString();
    return ok;
}

// Gives the first column of the first row. An invalid QVariant means no row or a failed query, and
// only the latter also fails the test.
QVariant OfficeTest::scalar(const QString& sql) {
    QSqlQuery q(db());
    EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
    return q.next() ? q.value(0) : QVariant();
}

QStringList OfficeTest::columns(const QString& table) {
    return tallydb::TableColumns(db(), table);
}
