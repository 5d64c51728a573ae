// A button drawn from normal, hot and pressed pictures, or its built-in icon without them.
#pragma once

#include <QAbstractButton>
#include <QPixmap>

namespace rotaworks {

// A button drawn from three pictures: normal, hot (under the mouse) and pressed. Without pictures
// it draws its built-in icon.
class TPictureButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit TPictureButton(const QIcon& builtIn, QWidget* parent = nullptr);
    // Loads "<base>1.png", "<base>2.png" and "<base>3.png", each only when present.
    void LoadPictures(const QString& base);
    QSize sizeHint() const override { return {64, 64}; }
    const QIcon& BuiltIn() const { return builtIn_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QIcon builtIn_;
    QPixmap normal_;
    QPixmap hot_;
    QPixmap pressed_;
    bool hover_ = false;
};

} // namespace rotaworks
