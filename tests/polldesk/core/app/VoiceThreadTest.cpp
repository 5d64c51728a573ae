// Tests that the latest announcement wins and that the speech thread stops promptly.
#include "app/VoiceThread.h"

#include <QElapsedTimer>
#include <QStringList>
#include <atomic>
#include <gtest/gtest.h>
#include <mutex>

using namespace polldesk;

namespace {
// Records what it is asked to say; "speaks" until the test lets it finish.
struct Recorder {
    std::mutex lock;
    QStringList spoken;
    std::atomic<bool> speaking{false};
};

class RecordingEngine : public SpeechEngine {
public:
    explicit RecordingEngine(Recorder& r) : r_(r) {}
    void Speak(const QString& text) override {
        std::lock_guard g(r_.lock);
        r_.spoken << text;
        r_.speaking = true;
    }
    bool IsSpeaking() override { return r_.speaking; }

private:
    Recorder& r_;
};

bool waitFor(const std::function<bool()>& done) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 3000)
        QThread::msleep(2);
    return done();
}
} // namespace

TEST(VoiceThread, LatestTextWinsWhileSpeaking) {
    TakeVoiceText();
    Recorder rec;
    TVoiceThread thread([&rec] { return std::make_unique<RecordingEngine>(rec); });
    thread.start();
    SetVoiceText("研发部 张三");
    ASSERT_TRUE(waitFor([&] { return rec.speaking.load(); }));
    // Two punches while the first is still spoken: only the second is announced.
    SetVoiceText("研发部 李四");
    SetVoiceText("研发部 王五");
    QThread::msleep(50);
    rec.speaking = false;
    ASSERT_TRUE(waitFor([&] {
        std::lock_guard g(rec.lock);
        return rec.spoken.size() == 2;
    }));
    thread.Stop();
    std::lock_guard g(rec.lock);
    EXPECT_EQ(rec.spoken, QStringList({"研发部 张三", "研发部 王五"}));
    EXPECT_TRUE(TakeVoiceText().isEmpty());
}

TEST(VoiceThread, StopsPromptlyAndSpeaksSilentlyWithoutAudio) {
    QElapsedTimer t;
    t.start();
    {
        TVoiceThread thread; // espeak-ng; the test machine may have no audio device
        thread.start();
        SetVoiceText("测试");
        QThread::msleep(100);
        thread.Stop();
        EXPECT_TRUE(thread.isFinished());
    }
    EXPECT_LT(t.elapsed(), 3000);
}
