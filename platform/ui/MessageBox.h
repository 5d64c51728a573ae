// Every message and confirmation box of both programs, with a seam that lets tests answer them.
#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace platform {

// Each kind is one icon with one set of buttons:
//   Info                 question-mark icon, OK (the programs' information box)
//   Warning              exclamation icon, OK
//   Error                stop icon, OK
//   Confirm              question-mark icon, OK and Cancel, OK the default
//   ConfirmDefaultCancel question-mark icon, OK and Cancel, Cancel the default (for what cannot be
//                        undone: Return alone must not start it)
//   WarningConfirm       exclamation icon, OK and Cancel, OK the default
//   YesNo                question-mark icon, Yes and No, Yes the default
enum class MsgKind { Info, Warning, Error, Confirm, ConfirmDefaultCancel, WarningConfirm, YesNo };

// Every message box of both programs goes through here. The captions are the language file's
// information and confirmation titles, given by the caller. Tests install a handler that records
// the box and answers it, so no test blocks on a modal box.
// Returns true for OK/Yes, false for Cancel/No (an Info/Warning/Error box always gives true).
// Without a parent the box opens over the active window, never at a corner of the screen.
bool ShowMessage(MsgKind kind, const QString& caption, const QString& text, QWidget* parent = nullptr);

inline bool InfoBox(const QString& caption, const QString& text, QWidget* parent = nullptr) {
    return ShowMessage(MsgKind::Info, caption, text, parent);
}
inline bool ErrorBox(const QString& caption, const QString& text, QWidget* parent = nullptr) {
    return ShowMessage(MsgKind::Error, caption, text, parent);
}
inline bool ConfirmBox(const QString& caption, const QString& text, QWidget* parent = nullptr) {
    return ShowMessage(MsgKind::Confirm, caption, text, parent);
}
inline bool IsConfirmation(MsgKind kind) {
    return kind == MsgKind::Confirm || kind == MsgKind::ConfirmDefaultCancel ||
           kind == MsgKind::WarningConfirm || kind == MsgKind::YesNo;
}

using MessageHandler = std::function<bool(MsgKind kind, const QString& caption, const QString& text)>;
// Replaces the modal boxes; nullptr restores them.
void setMessageHandler(MessageHandler handler);

} // namespace platform
