// Every message and confirmation box of both programs, with a seam that lets tests answer them.
#include "MessageBox.h"

#include <QApplication>
#include <QMessageBox>

namespace platform {

namespace {
MessageHandler& handler() {
    static MessageHandler h;
    return h;
}

struct BoxShape {
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton byDefault;
};

BoxShape shapeOf(MsgKind kind) {
    switch (kind) {
    case MsgKind::Info:
        return {QMessageBox::Question, QMessageBox::Ok, QMessageBox::Ok};
    case MsgKind::Warning:
        return {QMessageBox::Warning, QMessageBox::Ok, QMessageBox::Ok};
    case MsgKind::Error:
        return {QMessageBox::Critical, QMessageBox::Ok, QMessageBox::Ok};
    case MsgKind::Confirm:
        return {QMessageBox::Question, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok};
    case MsgKind::ConfirmDefaultCancel:
        return {QMessageBox::Question, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel};
    case MsgKind::WarningConfirm:
        return {QMessageBox::Warning, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok};
    case MsgKind::YesNo:
        return {QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes};
    }
    return {QMessageBox::NoIcon, QMessageBox::Ok, QMessageBox::Ok};
}
} // namespace

void setMessageHandler(MessageHandler h) { handler() = std::move(h); }

bool ShowMessage(MsgKind kind, const QString& caption, const QString& text, QWidget* parent) {
    if (handler())
        return handler()(kind, caption, text);
    const BoxShape shape = shapeOf(kind);
    QMessageBox box(shape.icon, caption, text, shape.buttons, parent ? parent : QApplication::activeWindow());
    box.setDefaultButton(shape.byDefault);
    const int answer = box.exec();
    if (!IsConfirmation(kind))
        return true;
    return answer == QMessageBox::Ok || answer == QMessageBox::Yes;
}

} // namespace platform
