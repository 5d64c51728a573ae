// The photo editor of the employee window: loads, places and clears an employee's picture.
#pragma once

#include <QDialog>
#include <QImage>
#include <QRect>
#include <QString>

class QGroupBox;
class QFrame;
class QPushButton;

namespace rotaworks {

// Where a picture of `picture` size is drawn in a box of `box` size: centred at its own size when
// it fits, else shrunk from the top-left corner keeping its proportions. Empty when there is no
// picture.
QRect PictureRect(const QSize& box, const QSize& picture);

// The picture dialog ("图片编辑"): loads, shows, saves and clears one picture. The caller acts on
// OK and reads the file name of the last picture loaded.
class TPicEditDlg : public QDialog {
    Q_OBJECT
public:
    explicit TPicEditDlg(QWidget* parent = nullptr);

    QImage Picture;
    QString FileName;

    void LoadClick();
    void SaveClick();
    void ClearClick();

    QPushButton* OKButton;
    QPushButton* CancelButton;
    QPushButton* HelpButton;
    QGroupBox* GroupBox1;
    QFrame* ImagePanel;
    QWidget* ImagePaintBox;
    QPushButton* Load;
    QPushButton* Save;
    QPushButton* Clear;

private:
    QByteArray format_; // the kind of the graphic, as it was read
};

} // namespace rotaworks
