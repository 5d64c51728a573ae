// The photo dialogs of the employee editor: crop, zoom, save into the editor; the camera dialog
// without a camera.
#include "QtPrinters.h"
#include "staff/PhotoView.h"
#include "staff/StaffFixture.h"
#include "staff/UnitEditUser.h"
#include "staff/UnitPhoto.h"
#include "staff/UnitPicture.h"

#include <QApplication>
#include <QCameraDevice>
#include <QClipboard>
#include <QLabel>
#include <QMediaDevices>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QToolButton>

using namespace polldesk;

namespace {
// Drives the picture and camera dialogs with plain in-memory images and reads the outcome back
// from the editor's Photo(). A picture goes in through LoadPhoto, LoadFile or TakeFrame, a
// selection on the view is cut down to a width of 100 pixels, and saving hands the result to the
// editor. The editor is shared by the whole test body and built on the main window, while each
// dialog is a local on top of it, so destruction runs dialog, editor, window.
class PhotoTest : public StaffTest {
protected:
    void SetUp() override {
        StaffTest::SetUp();
        editor = std::make_unique<TFrmEditUser>(*window, window.get());
    }
    void TearDown() override {
        // The editor holds on to the main window it was built with, so it has to go before the
        // base class tears down.
        editor.reset();
        StaffTest::TearDown();
    }
    static QImage picture(int w, int h) {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(Qt::green);
        return image;
    }
    // The lookup isn't checked, so the name must belong to a QToolButton of the dialog. A disabled
    // button ignores click().
    static void click(QWidget* dialog, const char* name) { dialog->findChild<QToolButton*>(name)->click(); }
    std::unique_ptr<TFrmEditUser> editor;
};
} // namespace

TEST_F(PhotoTest, CropGivesAHundredPixelsWideAtThreeHundredDpi) {
    // The crop is scaled to a width of 100 with its proportions kept: 200 x 240 is halved to 100 x
    // 120.
    const QImage crop = PhotoFromArea(SelectedArea(picture(640, 480), QRect(10, 20, 200, 240)));
    EXPECT_EQ(crop.size(), QSize(100, 120));
    // QImage stores whole dots per metre, so 300 dpi (11811.02) comes back as about 299.999; hence
    // the tolerance.
    EXPECT_NEAR(crop.dotsPerMeterX() * 0.0254, 300, 0.5);
    EXPECT_NEAR(crop.dotsPerMeterY() * 0.0254, 300, 0.5);
    // An area wholly outside the picture gives a null image, and a null area passes through
    // PhotoFromArea as null.
    EXPECT_TRUE(SelectedArea(picture(50, 50), QRect(100, 100, 10, 12)).isNull());
    EXPECT_TRUE(PhotoFromArea(QImage()).isNull());
}

TEST_F(PhotoTest, OnlyAPictureAHundredPixelsWideReachesTheEditor) {
    TFrmPicture dialog(editor.get());
    click(&dialog, "S_Save"); // nothing loaded: nothing happens
    click(&dialog, "S_Cut");
    EXPECT_TRUE(messages.boxes.isEmpty());

    dialog.LoadPhoto(picture(300, 360));
    click(&dialog, "S_Save");
    // Comparing the whole list also proves that this is the first message so far. Width 300 is
    // refused and the editor stays without a photo.
    EXPECT_EQ(messages.boxes, QStringList{"照片尺寸不对，请选择合适的图片范围裁剪后保存！"});
    click(&dialog, "S_Cut");
    EXPECT_EQ(messages.boxes.last(), "尚未选择任何区域！");
    EXPECT_TRUE(editor->Photo().isNull());

    // Emptied first, so that an image found there later can only come from this cut.
    QGuiApplication::clipboard()->clear();
    dialog.View()->setSelection(QRect(0, 0, 200, 240));
    click(&dialog, "S_Cut");
    EXPECT_EQ(dialog.View()->image().size(), QSize(100, 120));
    EXPECT_TRUE(dialog.View()->selection().isEmpty());
    // The copied area stays on the clipboard for other programs.
    EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(200, 240));
    // Restore brings back the loaded picture, 300 wide, not the crop. The cut must therefore be
    // repeated before saving, or the width would be refused again.
    click(&dialog, "S_Restore");
    EXPECT_EQ(dialog.View()->image().width(), 300);
    dialog.View()->setSelection(QRect(0, 0, 200, 240));
    click(&dialog, "S_Cut");
    click(&dialog, "S_Save");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(editor->Photo().size(), QSize(100, 120));
}

TEST_F(PhotoTest, APictureAlreadyAHundredWideSavesWithoutCropAndZoomFollowsTheTrackBar) {
    const QString path = platform::AppPath() + "p.png";
    ASSERT_TRUE(picture(100, 80).save(path));
    TFrmPicture dialog(editor.get());
    EXPECT_FALSE(dialog.LoadFile(platform::AppPath() + "missing.png"));
    ASSERT_TRUE(dialog.LoadFile(path));
    auto* track = dialog.findChild<QSlider*>("TrackBar1");
    // Slider and view follow each other: first the slider sets the zoom, then the zoom moves the
    // slider.
    track->setValue(250);
    EXPECT_EQ(dialog.View()->zoom(), 250);
    dialog.View()->setZoom(120);
    EXPECT_EQ(track->value(), 120);
    click(&dialog, "S_Save");
    // Only the width decides, so a height of 80 is accepted, and the zoom of 120 leaves the saved
    // size alone.
    EXPECT_EQ(editor->Photo().size(), QSize(100, 80));
}

TEST_F(PhotoTest, ALargePictureScrollsAndItsFarCornerCanBeSelected) {
    TFrmPicture dialog(editor.get());
    dialog.show();
    dialog.LoadPhoto(picture(2000, 1600));
    TPhotoView* view = dialog.View();
    // At zoom 100 one view pixel is one picture pixel, which the scroll ranges and coordinates
    // below rely on.
    ASSERT_EQ(view->zoom(), 100);
    QScrollBar* h = view->horizontalScrollBar();
    QScrollBar* v = view->verticalScrollBar();
    EXPECT_EQ(h->maximum(), 2000 - view->viewport()->width());
    EXPECT_EQ(v->maximum(), 1600 - view->viewport()->height());

    // Scrolled to the far corner, a drag selects the picture's pixels there.
    h->setValue(h->maximum());
    v->setValue(v->maximum());
    QWidget* port = view->viewport();
    // With both bars at their maximum, view x of width - 110 is picture x 2000 - 110 = 1890, and y
    // is 1600 - 130 = 1470. The drag of 100 pixels ends 10 short of the edge, so nothing scrolls.
    const QPoint from(port->width() - 110, port->height() - 130);
    QTest::mousePress(port, Qt::LeftButton, {}, from);
    // No button causes the event but the left one is held, as Qt reports a move during a drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(from + QPoint(100, 0)), port->mapToGlobal(QPointF(from)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(port, &move);
    QTest::mouseRelease(port, Qt::LeftButton, {}, from + QPoint(100, 0));
    // The pointer moved only sideways, yet the selection is 120 high: its height follows the width
    // at 6 to 5.
    EXPECT_EQ(view->selection(), QRect(2000 - 110, 1600 - 130, 100, 120));

    // A drag past the view's edge scrolls on.
    h->setValue(0);
    v->setValue(0);
    QTest::mousePress(port, Qt::LeftButton, {}, QPoint(10, 10));
    QMouseEvent past(QEvent::MouseMove, QPointF(port->width() + 40, 20), port->mapToGlobal(QPointF(10, 10)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(port, &past);
    EXPECT_GT(h->value(), 0);
    // QRect::right() is the last pixel inside, hence the + 1. The edge must match the pointer
    // under the offset after scrolling, so the check holds for any scroll step; with a viewport
    // 600 wide and an offset of 40 it would be 680.
    EXPECT_EQ(view->selection().right() + 1, port->width() + 40 + h->value());
}

TEST_F(PhotoTest, WithoutACameraTheDialogSaysSoAndOnlyCloses) {
    if (!QMediaDevices::videoInputs().isEmpty()) GTEST_SKIP() << "a camera is attached";
    TFrmPhoto dialog(editor.get());
    EXPECT_FALSE(dialog.findChild<QWidget*>("ButtonBar")->isEnabled());
    EXPECT_EQ(dialog.findChild<QLabel*>("Label1")->text(), "没有找到摄像头！");
    // A frame, as the preview would give it, is cropped and saved like a file's picture.
    dialog.TakeFrame(picture(320, 240));
    dialog.View()->setSelection(QRect(100, 0, 150, 180));
    dialog.S_CutClick();
    dialog.S_SaveClick();
    EXPECT_EQ(editor->Photo().size(), QSize(100, 120));
    EXPECT_FALSE(QFile::exists(platform::AppPath() + "Temp.bmp"));
}

// Every speed button of both bars shows a glyph above its caption.
TEST_F(PhotoTest, TheBarsButtonsShowAGlyphAboveTheirCaption) {
    TFrmPicture picture(editor.get());
    TFrmPhoto photo(editor.get());
    const std::pair<QDialog*, std::vector<const char*>> bars[] = {
        {&picture, {"S_Select", "S_Save", "S_Restore", "S_Cut", "S_Exit"}},
        {&photo, {"S_Take", "S_Save", "S_Restore", "S_Cut", "S_Exit"}}};
    for (const auto& [dialog, names] : bars)
        for (const char* name : names) {
            SCOPED_TRACE(name);
            const auto* button = dialog->findChild<QToolButton*>(name);
            ASSERT_TRUE(button);
            EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
            EXPECT_FALSE(button->text().isEmpty());
            const QImage glyph = button->icon().pixmap(button->iconSize()).toImage();
            ASSERT_FALSE(glyph.isNull());
            // A fully transparent glyph isn't null, so the pixels are searched for one with some
            // opacity; the flag in both loop conditions ends the search at the first hit.
            bool drawn = false;
            for (int y = 0; y < glyph.height() && !drawn; ++y)
                for (int x = 0; x < glyph.width() && !drawn; ++x)
                    drawn = qAlpha(glyph.pixel(x, y)) > 0;
            EXPECT_TRUE(drawn);
        }
}
