// Records every message box and answers confirmations from a script, for a test's life.
#pragma once

#include "MessageBox.h"

#include <QStringList>
#include <deque>
#include <vector>

// Records every message box and answers confirmations from a script (default: yes), for the
// life of the object.
class ScriptedMessages {
public:
    ScriptedMessages() {
        platform::setMessageHandler([this](platform::MsgKind kind, const QString& caption, const QString& text) {
            boxes << text;
            captions << caption;
            kinds.push_back(kind);
            if (!platform::IsConfirmation(kind))
                return true;
            if (answers.empty())
                return true;
            const bool a = answers.front();
            answers.pop_front();
            return a;
        });
    }
    ~ScriptedMessages() { platform::setMessageHandler(nullptr); }
    QStringList boxes;
    QStringList captions;
    std::vector<platform::MsgKind> kinds;
    std::deque<bool> answers;
};
