// A button drawn from normal, hot and pressed pictures, or its built-in icon without them.
#include "widgets/PictureButton.h"

#include "DialogParts.h"

#include <QFile>
#include <QPainter>

namespace rotaworks {

namespace {
// The built-in picture inside the 8-pixel margin of the 64-pixel button.
const QSize kPictureSize(48, 48);
} // namespace

TPictureButton::TPictureButton(const QIcon& builtIn, QWidget* parent)
    : QAbstractButton(parent), builtIn_(platform::IconAtSize(builtIn, kPictureSize)) {
    setCursor(Qt::PointingHandCursor);
    resize(sizeHint());
}

void TPictureButton::LoadPictures(const QString& base) {
    auto load = [&base](QPixmap& target, int n) {
        const QString file = base + QString::number(n) + QStringLiteral(".png");
        // A missing file leaves its pixmap as it was, empty at first, and paintEvent then turns to
        // another picture or the icon.
        if (QFile::exists(file)) target.load(file);
    };
    load(normal_, 1);
    load(hot_, 2);
    load(pressed_, 3);
    update();
}

void TPictureButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Pressed wins over hot and hot over normal, the first two only when loaded; if the picture
    // left is empty, the built-in icon is drawn.
    const QPixmap* picture = &normal_;
    if (isDown() && !pressed_.isNull())
        picture = &pressed_;
    else if (hover_ && !hot_.isNull())
        picture = &hot_;
    if (!picture->isNull()) {
        p.drawPixmap(rect(), *picture);
        return;
    }
    const QIcon::Mode mode = !isEnabled() ? QIcon::Disabled : hover_ ? QIcon::Active : QIcon::Normal;
    // Eight pixels off each side leave 48 of the button's 64, the size the icon was prepared for.
    builtIn_.paint(&p, rect().adjusted(8, 8, -8, -8), Qt::AlignCenter, mode);
    // The outline reaches one pixel past the rectangle's width and height, so shrinking it keeps
    // the right and bottom edges inside the button.
    if (isDown()) p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TPictureButton::enterEvent(QEnterEvent* event) {
    hover_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void TPictureButton::leaveEvent(QEvent* event) {
    hover_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

} // namespace rotaworks
