// Speaks the latest punch announcement on a thread of its own through espeak-ng.
#include "app/VoiceThread.h"

#include <condition_variable>
#include <espeak-ng/speak_lib.h>
#include <mutex>

namespace polldesk {

namespace {
struct VoiceSlot {
    std::mutex lock;
    std::condition_variable changed;
    QString text;
};

VoiceSlot& slot() {
    static VoiceSlot s;
    return s;
}

// The speech engine does not say when it has finished: look again this often while it speaks.
constexpr auto kSpeakingPoll = std::chrono::milliseconds(20);
// Bound of each wait for a text, so a stop request is seen even without a wake-up.
constexpr auto kIdleWait = std::chrono::milliseconds(200);

class EspeakEngine : public SpeechEngine {
public:
    EspeakEngine() {
        ready_ = espeak_Initialize(AUDIO_OUTPUT_PLAYBACK, 0, nullptr, espeakINITIALIZE_DONT_EXIT) > 0;
        // Names and departments are mostly Chinese; the default voice stays when Mandarin is missing.
        if (ready_) espeak_SetVoiceByName("cmn");
    }
    ~EspeakEngine() override {
        if (ready_) {
            espeak_Cancel();
            espeak_Terminate();
        }
    }
    void Speak(const QString& text) override {
        if (!ready_) return;
        const QByteArray utf8 = text.toUtf8();
        espeak_Synth(utf8.constData(), static_cast<size_t>(utf8.size()) + 1, 0, POS_CHARACTER, 0,
                     espeakCHARS_UTF8, nullptr, nullptr);
    }
    bool IsSpeaking() override { return ready_ && espeak_IsPlaying() != 0; }

private:
    bool ready_ = false;
};
} // namespace

void SetVoiceText(const QString& text) {
    VoiceSlot& s = slot();
    {
        std::lock_guard g(s.lock);
        s.text = text;
    }
    s.changed.notify_all();
}

QString TakeVoiceText() {
    VoiceSlot& s = slot();
    std::lock_guard g(s.lock);
    return std::exchange(s.text, QString());
}

std::unique_ptr<SpeechEngine> CreateEspeakEngine() {
    return std::make_unique<EspeakEngine>();
}

TVoiceThread::TVoiceThread(EngineFactory factory) : factory_(std::move(factory)) {}

TVoiceThread::~TVoiceThread() {
    Stop();
}

void TVoiceThread::Stop() {
    {
        // Under the lock, so the request cannot slip in between the thread's check and its wait.
        std::lock_guard g(slot().lock);
        requestInterruption();
    }
    slot().changed.notify_all();
    wait();
}

void TVoiceThread::run() {
    std::unique_ptr<SpeechEngine> engine = factory_ ? factory_() : nullptr;
    VoiceSlot& s = slot();
    while (!isInterruptionRequested()) {
        if (engine && engine->IsSpeaking()) {
            QThread::msleep(static_cast<unsigned long>(kSpeakingPoll.count()));
            continue;
        }
        QString text;
        {
            std::unique_lock l(s.lock);
            s.changed.wait_for(l, kIdleWait, [&] { return isInterruptionRequested() || !s.text.isEmpty(); });
            text = std::exchange(s.text, QString());
        }
        if (!text.isEmpty() && engine) engine->Speak(text);
    }
}

} // namespace polldesk
