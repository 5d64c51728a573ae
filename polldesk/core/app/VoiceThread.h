// Speaks the latest punch announcement on a thread of its own through espeak-ng.
#pragma once

#include <QString>
#include <QThread>
#include <functional>
#include <memory>

namespace polldesk {

// `VoiceText`: the one text waiting to be spoken. A new text replaces one not yet spoken, so only the
// latest waiting punch is announced. Safe from any thread.
void SetVoiceText(const QString& text);
// Takes the waiting text and leaves none.
QString TakeVoiceText();

// What speaks; espeak-ng in the program, a recorder in tests.
class SpeechEngine {
public:
    virtual ~SpeechEngine() = default;
    // Starts speaking and returns without waiting for the speech to end.
    virtual void Speak(const QString& text) = 0;
    virtual bool IsSpeaking() = 0;
};

// espeak-ng playing on the default audio device; with no audio device it stays silent.
std::unique_ptr<SpeechEngine> CreateEspeakEngine();

// The announcer: speaks each text set by SetVoiceText, the latest one whenever the previous speech
// has ended. The engine is created and used on the thread itself. Never touches a window.
class TVoiceThread : public QThread {
public:
    using EngineFactory = std::function<std::unique_ptr<SpeechEngine>()>;
    explicit TVoiceThread(EngineFactory factory = CreateEspeakEngine);
    ~TVoiceThread() override;
    // Tells the thread to end and waits until it has.
    void Stop();

protected:
    void run() override;

private:
    EngineFactory factory_;
};

} // namespace polldesk
