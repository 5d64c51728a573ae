// What the two photo dialogs share: the view, selection, zoom, crop and saving into the editor.
#pragma once

#include <QDialog>
#include <QIcon>
#include <QImage>

class QHBoxLayout;
class QSlider;
class QToolButton;
class QVBoxLayout;

namespace polldesk {

class TFrmEditUser;
class TPhotoView;

// Glyphs drawn in `colour` on a square of `side` pixels, for the signs a Linux desktop's fonts and
// the style's standard pixmaps seldom hold: a camera, and the corner marks of a crop.
QIcon CameraGlyph(const QColor& colour, int side);
QIcon CropGlyph(const QColor& colour, int side);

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
    // A speed button of the bar: `glyph` above `caption`.
    QToolButton* barButton(const char* name, const QString& caption, const QIcon& glyph);
    // The bar's glyphs are drawn in the buttons' text colour, this many pixels square.
    QColor glyphColour() const;
    static constexpr int kGlyphSide = 32;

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
