#pragma once

#include "MessageBox.h"

#include <QStringList>
#include <deque>

// Records every message box and answers confirmations from a script (default: yes), for the
// life of the object.
class ScriptedMessages {
public:
    ScriptedMessages() {
        platform::setMessageHandler([this](platform::MsgKind kind, const QString& caption, const QString& text) {
            boxes << text;
            captions << caption;
            if (kind != platform::MsgKind::Confirm)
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
    std::deque<bool> answers;
};
