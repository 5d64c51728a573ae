// What the two photo dialogs share: the view, selection, zoom, crop and saving into the editor.
#pragma once

#include <QDialog>
#include <QImage>

class QHBoxLayout;
class QSlider;
class QToolButton;
class QVBoxLayout;

namespace polldesk {

class TFrmEditUser;
class TPhotoView;

// What the two photo dialogs share: the view with its selection and zoom, crop, restore, save into
// the employee editor, and close. `PhotoPath` names the picture shown; empty while there is none.
class TPhotoDialog : public QDialog {
    Q_OBJECT
public:
    TPhotoDialog(TFrmEditUser* editor, const char* name, const QString& caption, QWidget* parent);

    QString PhotoPath;
    TPhotoView* View() const { return ImageEnView1; }

    void S_CutClick();
    void S_SaveClick();
    void S_RestoreClick();
    void TrackBar1Change();

protected:
    void showEvent(QShowEvent* event) override;
    // Shows `picture` as the one to restore to.
    void ShowPicture(const QImage& picture);
    QToolButton* barButton(const char* name, const QString& caption);

    QHBoxLayout* buttonBar_;
    QWidget* ButtonBar;
    QVBoxLayout* body_;
    TPhotoView* ImageEnView1;
    QSlider* TrackBar1;
    bool fitOnRestore_ = false;

private:
    TFrmEditUser* editor_;
    QImage original_;
};

} // namespace polldesk
