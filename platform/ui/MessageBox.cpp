#include "MessageBox.h"

#include <QMessageBox>

namespace platform {

namespace {
MessageHandler& handler() {
    static MessageHandler h;
    return h;
}
} // namespace

void setMessageHandler(MessageHandler h) { handler() = std::move(h); }

bool ShowMessage(MsgKind kind, const QString& caption, const QString& text, QWidget* parent) {
    if (handler())
        return handler()(kind, caption, text);
    switch (kind) {
    case MsgKind::Info:
        QMessageBox::information(parent, caption, text);
        return true;
    case MsgKind::Warning:
        QMessageBox::warning(parent, caption, text);
        return true;
    case MsgKind::Error:
        QMessageBox::critical(parent, caption, text);
        return true;
    case MsgKind::Confirm:
        return QMessageBox::question(parent, caption, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
               QMessageBox::Yes;
    }
    return false;
}

} // namespace platform
