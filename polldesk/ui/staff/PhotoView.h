// Crops the selected area of a photo to the 100-pixel width employee photos are kept at.
#pragma once

#include <QAbstractScrollArea>
#include <QImage>
#include <QRect>

namespace polldesk {

// The picture crop of the photo dialogs, in two steps around the clipboard: the selected area of the
// picture (null when the selection lies outside it), and the photo made of an area, at 300 dots per
// inch, resampled without a filter to 100 pixels' width with the height in proportion.
QImage SelectedArea(const QImage& picture, const QRect& area);
QImage PhotoFromArea(const QImage& area);
constexpr int kPhotoWidth = 100;

// The image view of the photo dialogs: shows a picture at a zoom (percent) and lets the mouse select
// an area whose height is 1.2 times its width; the wheel zooms. A picture larger than the view
// scrolls, also while a selection is dragged past the view's edge.
class TPhotoView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TPhotoView(QWidget* parent = nullptr);

    void setImage(const QImage& image);
    QImage image() const { return image_; }
    // The selection in picture pixels; empty when there is none.
    QRect selection() const { return selection_; }
    void setSelection(const QRect& area);
    void clearSelection();
    int zoom() const { return zoom_; }
    void setZoom(int percent);
    // Zooms so that the whole picture fits the view.
    void fit();

signals:
    void zoomChanged(int percent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QPoint toImage(const QPointF& at) const;
    // The scroll ranges for the picture at the current zoom.
    void updateScrollBars();
    // Scrolls so that `at` (viewport coordinates) comes into the view.
    void scrollTowards(const QPointF& at);

    QImage image_;
    QRect selection_;
    QPoint anchor_;
    int zoom_ = 100;
};

} // namespace polldesk
