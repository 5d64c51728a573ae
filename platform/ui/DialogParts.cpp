// Builders of the labels, edits, buttons and rows that many dialogs of both programs share.
#include "DialogParts.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTableView>
#include <algorithm>

namespace platform {

QLabel* NamedLabel(QWidget* parent, const char* name, const QString& text, QWidget* buddy) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setBuddy(buddy);
    return l;
}

OkCancelButtons AddOkCancelButtons(QDialog* dialog, const char* okName, const char* cancelName) {
    auto* ok = new QPushButton(QStringLiteral("确定(&O)"), dialog);
    ok->setObjectName(QString::fromLatin1(okName));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取消(&C)"), dialog);
    cancel->setObjectName(QString::fromLatin1(cancelName));
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    return {ok, cancel, row};
}

void FitWidthTo(QLineEdit* edit, const QString& widest) {
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.lineWidth = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit);
    const QMargins margins = edit->textMargins();
    // The edit's own spacing: 2 pixels each side of the text, and the cursor.
    const QSize text(edit->fontMetrics().horizontalAdvance(widest) + margins.left() + margins.right() + 6,
                     edit->fontMetrics().height());
    edit->setMinimumWidth(edit->style()->sizeFromContents(QStyle::CT_LineEdit, &option, text, edit).width());
}

void FitColumnTo(QTableView* view, int column, const QString& widest) {
    // The cell's text margin on each side, and the grid line.
    const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    const int width = view->fontMetrics().horizontalAdvance(widest) + 2 * margin + 2;
    view->setColumnWidth(column, std::max(width, view->columnWidth(column)));
}

QIcon IconAtSize(const QIcon& icon, const QSize& size) {
    if (icon.isNull() || icon.actualSize(size) == size) return icon;
    const QPixmap small = icon.pixmap(size).scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPixmap full(size);
    full.fill(Qt::transparent);
    QPainter painter(&full);
    painter.drawPixmap((size.width() - small.width()) / 2, (size.height() - small.height()) / 2, small);
    painter.end();
    return QIcon(full);
}

namespace {

// Re-fixes its window whenever the window's layout has been worked out again.
class SizeKeeper : public QObject {
public:
    SizeKeeper(QWidget* window, const QSize& nominal) : QObject(window), window_(window), nominal_(nominal) {
        window->installEventFilter(this);
        fit();
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The layout has handled the request before the window's filters see it.
        if (watched == window_ && event->type() == QEvent::LayoutRequest) fit();
        return false;
    }

private:
    void fit() {
        QSize size = nominal_;
        if (QLayout* layout = window_->layout()) size = size.expandedTo(layout->totalMinimumSize());
        if (window_->minimumSize() != size || window_->maximumSize() != size) window_->setFixedSize(size);
    }
    QWidget* window_;
    QSize nominal_;
};

} // namespace

void FixSize(QWidget* window, const QSize& nominal) {
    new SizeKeeper(window, nominal);
}

void StarPasswordEdit(QLineEdit* edit) {
    edit->setEchoMode(QLineEdit::Password);
    edit->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
}

void LimitDropDownRows(QComboBox* combo, int rows) {
    combo->setMaxVisibleItems(rows);
    // A list below the box, not a menu: only a list keeps to the number of rows.
    combo->setStyleSheet(QStringLiteral("combobox-popup: 0;"));
}

void CentreOnScreen(QWidget* window) {
    if (window->layout()) window->layout()->activate();
    const QScreen* screen = window->screen();
    if (!screen) return;
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

BusyButton::BusyButton(QAbstractButton* button) : button_(button), hadFocus_(button->hasFocus()) {
    button->setEnabled(false);
}

BusyButton::~BusyButton() {
    if (!button_) return;
    button_->setEnabled(true);
    if (hadFocus_) button_->setFocus();
}

} // namespace platform
