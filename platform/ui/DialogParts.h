// Builders of the labels, edits, buttons and rows that many dialogs of both programs share.
#pragma once

#include <QIcon>
#include <QPointer>
#include <QSize>
#include <QString>

class QAbstractButton;
class QComboBox;
class QDialog;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QWidget;

namespace platform {

// Parts that many dialogs of both programs build alike. Every part carries its component name as
// its objectName.

// A label showing `text` that points at `buddy` (its accelerator focuses the buddy).
QLabel* NamedLabel(QWidget* parent, const char* name, const QString& text, QWidget* buddy);

// The OK and Cancel buttons of a dialog, in a row at its right edge.
struct OkCancelButtons {
    QPushButton* ok;     // "确定(&O)", the default button; the dialog connects it
    QPushButton* cancel; // "取消(&C)", which rejects the dialog
    QHBoxLayout* row;    // for the dialog's layout to take
};
OkCancelButtons AddOkCancelButtons(QDialog* dialog, const char* okName, const char* cancelName);

// Makes `edit` a password edit that shows '*' for every character, as the programs' password
// edits do; the style's own mask character (a dot) is not used.
void StarPasswordEdit(QLineEdit* edit);

// A drop-down list that shows at most `rows` entries at once and scrolls the rest. The style's
// own drop-down opens as a menu as tall as its entries, whatever the limit.
void LimitDropDownRows(QComboBox* combo, int rows);

// Widens an edit so that `widest`, its longest content, shows whole.
void FitWidthTo(QLineEdit* edit, const QString& widest);

// Widens a grid column so that `widest`, its longest content, shows on one line. For a moment
// column: MomentSample.
void FitColumnTo(QTableView* view, int column, const QString& widest);
inline const QString MomentSample = QStringLiteral("0000-00-00 00:00:00");

// The icon drawn at `size`: a picture the style has only smaller (the standard bell or drive is
// 16 pixels) is scaled up, so that it stands as large as its neighbours and their captions line up.
QIcon IconAtSize(const QIcon& icon, const QSize& size);

// Fixes a window with a layout at `nominal`, or larger wherever its layout needs more (the larger
// font of a language file, longer captions): it opens without a resize handle, and nothing in it is
// squashed. Follows the layout for the life of the window.
void FixSize(QWidget* window, const QSize& nominal);

// Centres a window on the available area of its screen. A dialog opened before its parent window
// shows (a login at start-up) would open at the hidden parent's corner instead.
// A window without a frame is centred before it is first shown, so that its native window is made
// where it stands: moved between the making of the native window and its mapping, it is recorded
// where the window manager's new frame briefly stood (the screen's corner), and the window manager
// does not report the true place of a window it puts where the window asked to be. Its boxes and
// drop-down lists, placed from that record, would open at the corner.
void CentreOnScreen(QWidget* window);

// Disables a button while its command runs and enables it again when the command ends. Disabling
// the focused button hands the focus to the next control of the tab order (often a delete button,
// one Enter away); the button takes the focus back.
class BusyButton {
public:
    explicit BusyButton(QAbstractButton* button);
    ~BusyButton();
    BusyButton(const BusyButton&) = delete;
    BusyButton& operator=(const BusyButton&) = delete;

private:
    QPointer<QAbstractButton> button_;
    bool hadFocus_;
};

} // namespace platform
