// Fingerprint enrolment of the employee editor with the desk scanner, and the template cache of the
// duplicate check.
#include "AppPath.h"
#include "QltScanner.h"
#include "app/CommandRun.h"
#include "app/CoreHost.h"
#include "app/Globals.h"
#include "staff/UnitEditUser.h"
#include "users/StaffData.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QThread>

namespace polldesk {

using namespace fingerprint;

namespace {
// Enrols fingerprints from the desk scanner and fills the cache searched by the duplicate check.
// OpenScanner opens the device, hides the enrolment tab if that fails, and may start the cache
// load; EnrollFinger takes two captures, compares them with each other and with the cache, and
// saves one as a template file. Waiting is polling on the UI thread with events still processed,
// so a click or a close can arrive midway, and Enrolling and ScannerOpen tell the waiting code to
// stop.
constexpr int16_t kMatchLevel = 9;
constexpr int kPollMs = 5;
constexpr int kConfirmMs = 200;

void pause(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        QApplication::processEvents();
        QThread::msleep(kPollMs);
    }
}
} // namespace

void TFrmEditUser::setInfo(const QString& text, bool failure) {
    L_Info->setStyleSheet(failure ? QStringLiteral("color: red") : QStringLiteral("color: blue"));
    L_Info->setText(text);
}

void TFrmEditUser::OpenScanner() {
    ScannerOpen = false;
    std::array<uint8_t, kScannerListSize> list{};
    if (QltFindDevice(list.data()) > 0) {
        ScannerOpen = true;
        ScannerIndex = 0;
        // P_Finger must exist by now, as its window handle goes to the scanner. A result of -1
        // takes back the ScannerOpen set above.
        if (QltOpenDevice(ScannerIndex, findChild<QWidget*>(QStringLiteral("P_Finger"))->winId()) == -1) {
            ScannerOpen = false;
            setInfo(MessageText("Msg93", "指纹仪未连接！"), true);
        } else {
            setInfo(MessageText("Msg92", "指纹仪连接正常"), false);
            GroupBox2->setEnabled(true);
        }
    } else {
        setInfo(MessageText("Msg93", "指纹仪未连接！"), true);
    }
    if (!ScannerOpen) PageControl1->setTabVisible(PageControl1->indexOf(TabSheet3), false);
    if (Settings.Enable1N && ScannerOpen && !TemplateCacheLoaded) LoadTemplateCache();
}

void TFrmEditUser::LoadTemplateCache() {
    host_.SetStatusText(MessageText("Msg153", "正在加载指纹模板..."));
    TemplateCacheCount = 0;
    BusyFlag = 1;
    host_.SetProgress(0, 100);
    const QDir folder(platform::AppPath() + QStringLiteral("Template"));
    const QStringList files = folder.entryList({QStringLiteral("*.qft")}, QDir::Files);
    for (const QString& name : files) {
        if (TemplateCacheCount >= kTemplateCacheCapacity) break;
        QApplication::processEvents();
        // An event handled just above can clear BusyFlag, which cancels the load. The count
        // returns to 0 and TemplateCacheLoaded is not set, so a partial cache is not taken for a
        // full one.
        if (!BusyFlag) {
            TemplateCacheCount = 0;
            host_.SetStatusText(QString());
            host_.SetProgress(0, 100);
            return;
        }
        Feature second{};
        QString error;
        const QString path = folder.filePath(name);
        if (LoadTemplateFile(path, TemplateCache[static_cast<size_t>(TemplateCacheCount)], second, &error)) {
            // The count moves on only after a successful load, so the next file reuses a refused
            // one's slot. The id is the name without its last six characters: a name of 10
            // characters gives an id of 4.
            TemplateCacheIds[static_cast<size_t>(TemplateCacheCount)] = name.left(name.size() - 6);
            ++TemplateCacheCount;
        } else if (error.isEmpty()) {
            // Only a file that was read and refused goes; one that could not be read stays.
            QFile::remove(path);
        }
        // The bar follows templates cached, not files seen, and starts over at each hundred: 250
        // shows as 50.
        host_.SetProgress(TemplateCacheCount % 100, 100);
    }
    host_.SetProgress(100, 100);
    host_.SetStatusText(MessageText("Msg154", "加载指纹模板完成"));
    TemplateCacheLoaded = true;
    BusyFlag = 0;
}

// Capturing keeps processing events, so the pages and S_OK are locked against use meanwhile.
// Clearing Enrolling also ends a capture that is still waiting.
void TFrmEditUser::setEnrolling(bool on) {
    PageControl1->setEnabled(!on);
    S_OK->setEnabled(!on);
    Enrolling = on;
}

// With waitForLift an empty image must come first, so a finger that simply stays down cannot serve
// as both presses.
bool TFrmEditUser::capture(uint8_t* feature, bool waitForLift) {
    bool lifted = !waitForLift;
    const qint64 stageStart = CaptureClock();
    for (;;) {
        if (!Enrolling || !ScannerOpen) return false;
        QApplication::processEvents();
        QThread::msleep(kPollMs);
        if (!Enrolling || !ScannerOpen) return false;
        // The limit covers the whole stage, lifts and failed tries included, because stageStart is
        // not reset. With the default of 10000 ms, the wait ends once 10001 have passed.
        if (CaptureClock() - stageStart > CaptureTimeoutMs) {
            setEnrolling(false);
            setInfo(MessageText("Msg149", "登记超时！"), false);
            return false;
        }
        int16_t taken = 0;
        QltGetImage(ScannerIndex, ScanImage.data(), taken);
        if (taken == 0) {
            lifted = true;
            continue;
        }
        // A press counts only if the finger is still there after kConfirmMs; the second image is
        // the one processed.
        pause(kConfirmMs);
        if (!Enrolling || !ScannerOpen) return false;
        QltGetImage(ScannerIndex, ScanImage.data(), taken);
        if (taken == 0) {
            lifted = true;
            continue;
        }
        if (!lifted) continue;
        if (QltProcess(ScanImage.data(), feature, ScanWork.data(), 1, 1) == 0) return true;
    }
}

void TFrmEditUser::EnrollFinger(int finger) {
    if (L_bh->text().isEmpty() || finger < 0 || finger > 9 || !ScannerOpen) return;
    // The next capture overwrites ScanImage, so each picture is made straight after its own
    // capture.
    const auto show = [](QLabel* image) {
        QPixmap picture;
        picture.loadFromData(QltHueBmp(ScanImage.data()), "BMP");
        image->setPixmap(picture);
    };
    for (;;) {
        setEnrolling(true);
        Image2->clear();
        Image3->clear();
        setInfo(MessageText("Msg94", "请按手指..."), false);
        if (!capture(Feature1.data(), false)) return;
        show(Image2);
        setInfo(MessageText("Msg150", "请再按手指..."), false);
        if (!capture(Feature2.data(), true)) return;
        show(Image3);
        if (QltMatch(Feature1.data(), Feature2.data(), kMatchLevel) != 0) {
            setInfo(MessageText("Msg151", "两次手指比对失败，需要重新登记！"), true);
            repaint();
            pause(RetryPauseMs);
            if (!Enrolling) return;
            continue;
        }
        if (Settings.Enable1N && TemplateCacheLoaded) {
            const int16_t hit = QltMatchN(Feature2.data(), TemplateCache.data(),
                                          static_cast<int16_t>(TemplateCacheCount), kMatchLevel);
            // A hit is an index into the cache, negative for none. A hit on the same employee
            // passes, so a finger can be enrolled again.
            if (hit >= 0 && TemplateCacheIds[static_cast<size_t>(hit)] != L_bh->text()) {
                setInfo(MessageText("Msg152", "指纹重复，需要重新登记！"), true);
                repaint();
                pause(RetryPauseMs);
                if (!Enrolling) return;
                continue;
            }
        }
        break;
    }
    // The larger first byte decides which capture is kept; a tie keeps the second.
    const Feature& kept = Feature1[0] > Feature2[0] ? Feature1 : Feature2;
    QDir().mkpath(platform::AppPath() + QStringLiteral("Template"));
    if (!SaveTemplateFile(UserTemplatePath(L_bh->text(), finger), kept)) {
        setEnrolling(false);
        setInfo(MessageText("Msg161", "保存指纹模板失败！"), true);
        return;
    }
    // Later enrolments can then be checked against this template without a reload. When the cache
    // is full, it is only saved to disk.
    if (TemplateCacheCount < kTemplateCacheCapacity) {
        TemplateCache[static_cast<size_t>(TemplateCacheCount)] = kept;
        TemplateCacheIds[static_cast<size_t>(TemplateCacheCount)] = L_bh->text();
        ++TemplateCacheCount;
    }
    FingerBoxes[static_cast<size_t>(finger)]->setChecked(true);
    setInfo(MessageText("Msg95", "登记成功！"), false);
    setEnrolling(false);
}

} // namespace polldesk
