// Every message and confirmation box of both programs, with a seam that lets tests answer them.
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
    case MsgKind::ConfirmDefaultOk: {
        const QMessageBox::StandardButton byDefault =
            kind == MsgKind::Confirm ? QMessageBox::Cancel : QMessageBox::Ok;
        return QMessageBox::question(parent, caption, text, QMessageBox::Ok | QMessageBox::Cancel, byDefault) ==
               QMessageBox::Ok;
    }
    }
    return false;
}

} // namespace platform
