// The about box: one picture from the program folder, closed by a click.
#pragma once

#include <QDialog>

class QLabel;

namespace rotaworks {

// The about box: one picture, the program folder's "pngbmp/about.jpg" when there is one; a click
// on it closes the window.
class TFrmAbout : public QDialog {
    Q_OBJECT
public:
    explicit TFrmAbout(QWidget* parent = nullptr);

    QLabel* Image1;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow();
    bool shown_ = false;
};

// The built-in picture: a plain card with the program's name, drawn at the picture's size.
QPixmap BuiltInAboutPicture();

} // namespace rotaworks
