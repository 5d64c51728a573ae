// Fingerprint enrolment in the employee editor with a file-backed desk scanner, and the template
// cache of the duplicate check.
#include "QltScanner.h"
#include "QtPrinters.h"
#include "app/Globals.h"
#include "staff/StaffFixture.h"
#include "staff/UnitEditUser.h"

#include <QCheckBox>
#include <QLabel>
#include <QTabWidget>

using namespace polldesk;
using namespace fingerprint;

namespace {
// A file-backed scanner whose images are the whole script: a poll after the last one finds no finger
// and moves the capture clock past any time-out. The enrolments wait on these polls alone, never on
// the wall clock, so a loaded machine cannot make a capture time out.
class ScriptedScanner : public FileScanner {
public:
    ScriptedScanner(const QStringList& images, qint64& clock)
        : FileScanner(images), left_(images.size()), clock_(clock) {}
    bool TakeImage(uint8_t* image) override {
        if (left_-- <= 0) clock_ += kAfterAnyTimeout;
        return FileScanner::TakeImage(image);
    }

private:
    static constexpr qint64 kAfterAnyTimeout = 1'000'000'000;
    qsizetype left_;
    qint64& clock_;
};

class EnrolmentTest : public StaffTest {
protected:
    void SetUp() override {
        StaffTest::SetUp();
        TemplateCacheCount = 0;
        TemplateCacheLoaded = false;
        a = image("a", 1);
        b = image("b", 2);
    }
    void TearDown() override {
        editor.reset();
        SetScannerDevice(nullptr);
        TemplateCacheCount = 0;
        TemplateCacheLoaded = false;
        StaffTest::TearDown();
    }
    // A finger image whose grey levels count up from `seed`.
    QString image(const char* name, int seed) {
        const QString path = platform::AppPath() + name + QString(".img");
        QByteArray bytes(kScanImageSize, 0);
        for (int i = 0; i < bytes.size(); ++i)
            bytes[i] = char((i * seed + seed) & 0xFF);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    FileScanner* attach(const QStringList& images) {
        auto device = std::make_unique<ScriptedScanner>(images, captureMs);
        FileScanner* raw = device.get();
        SetScannerDevice(std::move(device));
        return raw;
    }
    TFrmEditUser& open(const QString& number) {
        Settings.DeviceType = 6;
        editor = std::make_unique<TFrmEditUser>(*window, window.get());
        editor->CaptureClock = [this] { return captureMs; };
        editor->RetryPauseMs = 0;
        editor->show();
        editor->findChild<QLineEdit*>("L_bh")->setText(number);
        return *editor;
    }
    QString info() { return editor->findChild<QLabel*>("L_Info")->text(); }
    bool enrolPageShown() {
        auto* pages = editor->findChild<QTabWidget*>("PageControl1");
        return pages->isTabVisible(pages->indexOf(editor->findChild<QWidget*>("TabSheet3")));
    }

    QString a, b;
    qint64 captureMs = 0;
    std::unique_ptr<TFrmEditUser> editor;
};
} // namespace

TEST_F(EnrolmentTest, WithoutAScannerThePageIsHidden) {
    TFrmEditUser& e = open("1");
    EXPECT_FALSE(e.ScannerOpen);
    EXPECT_FALSE(enrolPageShown());
    EXPECT_EQ(info(), "指纹仪未连接！");
}

TEST_F(EnrolmentTest, TwoMatchingCapturesWriteTheTemplateAndTheCacheEntry) {
    FileScanner* scanner = attach({a, a, "", a, a});
    TFrmEditUser& e = open("30");
    ASSERT_TRUE(e.ScannerOpen);
    EXPECT_TRUE(enrolPageShown());
    EXPECT_EQ(info(), "指纹仪连接正常");
    e.EnrollFinger(2);
    EXPECT_EQ(info(), "登记成功！");
    EXPECT_TRUE(QFile::exists(UserTemplatePath("30", 2)));
    EXPECT_TRUE(e.FingerBoxes[2]->isChecked());
    EXPECT_EQ(TemplateCacheCount, 1);
    EXPECT_EQ(TemplateCacheIds[0], "30");
    EXPECT_EQ(scanner->imagesTaken, 4); // images with a finger
    EXPECT_FALSE(e.Enrolling);
    e.reject();
    EXPECT_FALSE(scanner->isOpen);
}

TEST_F(EnrolmentTest, AFingerLeftOnTheScannerIsNotTheSecondCapture) {
    // The first capture is followed by two more images of the finger that never left: the second
    // capture waits for the empty poll.
    FileScanner* scanner = attach({a, a, a, a, "", a, a});
    TFrmEditUser& e = open("30");
    e.EnrollFinger(0);
    EXPECT_EQ(info(), "登记成功！");
    EXPECT_EQ(scanner->imagesTaken, 6);
}

TEST_F(EnrolmentTest, MismatchStartsAgainAndNoFingerTimesOut) {
    FileScanner* scanner = attach({a, a, "", b, b, "", a, a, "", a, a});
    TFrmEditUser& e = open("30");
    e.EnrollFinger(0);
    EXPECT_EQ(info(), "登记成功！");
    EXPECT_EQ(scanner->imagesTaken, 8);

    attach({});
    TFrmEditUser& again = open("31");
    again.EnrollFinger(0);
    EXPECT_EQ(info(), "登记超时！");
    EXPECT_FALSE(QFile::exists(UserTemplatePath("31", 0)));
    EXPECT_TRUE(again.findChild<QWidget*>("S_OK")->isEnabled());
    EXPECT_TRUE(again.findChild<QWidget*>("PageControl1")->isEnabled());
}

TEST_F(EnrolmentTest, AnEmptyNumberEnrolsNothing) {
    FileScanner* scanner = attach({a, a, "", a, a});
    TFrmEditUser& e = open("");
    e.EnrollFinger(0);
    EXPECT_EQ(scanner->imagesTaken, 0);
}

TEST_F(EnrolmentTest, TheDuplicateCheckRefusesAnotherEmployeesFinger) {
    Settings.Enable1N = true;
    attach({a, a, "", a, a, "", a, a, "", a, a});
    TFrmEditUser& first = open("40");
    EXPECT_TRUE(TemplateCacheLoaded);
    first.EnrollFinger(0);
    // The same employee may enrol the finger again.
    first.EnrollFinger(1);
    EXPECT_EQ(info(), "登记成功！");
    EXPECT_EQ(TemplateCacheCount, 2);

    attach({a, a, "", a, a});
    TFrmEditUser& second = open("41");
    second.EnrollFinger(0);
    EXPECT_FALSE(QFile::exists(UserTemplatePath("41", 0)));
    EXPECT_EQ(info(), "登记超时！"); // refused, started again, and no finger came
}

TEST_F(EnrolmentTest, TheCacheLoadsOnceAndDropsRefusedFiles) {
    QDir().mkpath(platform::AppPath() + "Template");
    Feature f{};
    f[0] = 7;
    ASSERT_TRUE(SaveTemplateFile(UserTemplatePath("50", 0), f));
    ASSERT_TRUE(SaveTemplateFile(UserTemplatePath("51", 3), f));
    QFile bad(UserTemplatePath("52", 0));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a template");
    bad.close();
    Settings.Enable1N = true;
    attach({});
    open("1");
    EXPECT_TRUE(TemplateCacheLoaded);
    EXPECT_EQ(TemplateCacheCount, 2);
    QStringList ids{TemplateCacheIds[0], TemplateCacheIds[1]};
    ids.sort();
    EXPECT_EQ(ids, (QStringList{"50", "51"}));
    EXPECT_FALSE(QFile::exists(UserTemplatePath("52", 0)));
    EXPECT_EQ(window->findChild<QLabel*>("SB_Panel0")->text(), "加载指纹模板完成");

    ASSERT_TRUE(SaveTemplateFile(UserTemplatePath("53", 0), f));
    open("2");
    EXPECT_EQ(TemplateCacheCount, 2);
}
