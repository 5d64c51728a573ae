// Tests what each kind of box shows: its icon, its buttons, its default, the answer it gives and the
// window it opens over.
#include "MessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

using namespace platform;

namespace {

// What the timer callback in showAndPress copies out of the box while it is open; the box itself
// may be gone once ShowMessage has returned. The initial values stand for a box that was not read.
struct Seen {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton byDefault = QMessageBox::NoButton;
    QString caption;
    QWidget* parent = nullptr;
};

// Shows a real box of the kind, reads it while it is open and presses `press` on it.
bool showAndPress(MsgKind kind, QMessageBox::StandardButton press, Seen& seen, QWidget* parent = nullptr) {
    // ShowMessage does not return until the box is answered, so the reading and the click are
    // queued beforehand and run inside the box's own event loop. Capturing by reference works
    // because this function is still waiting in ShowMessage at that time.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        seen.icon = box->icon();
        seen.buttons = box->standardButtons();
        // defaultButton() is null when no default was set, so it is tested before being mapped to
        // its standard button.
        seen.byDefault = box->defaultButton() ? box->standardButton(box->defaultButton()) : QMessageBox::NoButton;
        seen.caption = box->windowTitle();
        seen.parent = box->parentWidget();
        // The click ends the box, so it comes after all the reading. The pressed button must be
        // one the box has, since button() gives null for others; the cases below keep to that.
        box->button(press)->click();
    });
    return ShowMessage(kind, QStringLiteral("系统提示"), QStringLiteral("text"), parent);
}

} // namespace

// Kinds with two buttons appear twice, once for each button, so the answer is shown to follow the
// press and not the default: ConfirmDefaultCancel pressed on Ok gives true although Cancel is its
// default. Info expects the question icon, not the information one.
TEST(MessageBoxTest, EachKindHasItsIconButtonsAndAnswer) {
    const QMessageBox::StandardButtons okCancel = QMessageBox::Ok | QMessageBox::Cancel;
    struct Case {
        MsgKind kind;
        QMessageBox::Icon icon;
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton byDefault;
        QMessageBox::StandardButton press;
        bool answer;
    };
    const Case cases[] = {
        {MsgKind::Info, QMessageBox::Question, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok, true},
        {MsgKind::Warning, QMessageBox::Warning, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok, true},
        {MsgKind::Error, QMessageBox::Critical, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok, true},
        {MsgKind::Confirm, QMessageBox::Question, okCancel, QMessageBox::Ok, QMessageBox::Ok, true},
        {MsgKind::Confirm, QMessageBox::Question, okCancel, QMessageBox::Ok, QMessageBox::Cancel, false},
        {MsgKind::ConfirmDefaultCancel, QMessageBox::Question, okCancel, QMessageBox::Cancel, QMessageBox::Ok,
         true},
        {MsgKind::ConfirmDefaultCancel, QMessageBox::Question, okCancel, QMessageBox::Cancel,
         QMessageBox::Cancel, false},
        {MsgKind::WarningConfirm, QMessageBox::Warning, okCancel, QMessageBox::Ok, QMessageBox::Ok, true},
        {MsgKind::WarningConfirm, QMessageBox::Warning, okCancel, QMessageBox::Ok, QMessageBox::Cancel,
         false},
        {MsgKind::YesNo, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes,
         QMessageBox::Yes, true},
        {MsgKind::YesNo, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes,
         QMessageBox::No, false},
    };
    for (const Case& c : cases) {
        // Both rows of a two-button kind show the same number here; the expected answer in the
        // failure tells them apart.
        SCOPED_TRACE(static_cast<int>(c.kind));
        // A new Seen for each case, so values left from the previous box cannot satisfy the
        // checks.
        Seen seen;
        EXPECT_EQ(showAndPress(c.kind, c.press, seen), c.answer);
        EXPECT_EQ(seen.icon, c.icon);
        EXPECT_EQ(seen.buttons, c.buttons);
        EXPECT_EQ(seen.byDefault, c.byDefault);
        EXPECT_EQ(seen.caption, QStringLiteral("系统提示"));
    }
}

TEST(MessageBoxTest, ABoxWithoutParentOpensOverTheActiveWindow) {
    QWidget owner;
    owner.show();
    QApplication::setActiveWindow(&owner);
    // Without an active window the parent check below would prove nothing, so the test stops here
    // in that case.
    ASSERT_EQ(QApplication::activeWindow(), &owner);
    Seen seen;
    // No parent is passed, so the one seen must have been chosen by ShowMessage.
    showAndPress(MsgKind::Info, QMessageBox::Ok, seen);
    EXPECT_EQ(seen.parent, &owner);
}
