#pragma once
// A picture pane: owns a Picture and draws it into its whole rectangle
// (stretched, or at its own size for icons), smoothly; empty, it shows the
// background. Asked to, it keeps the picture's aspect ratio instead of
// stretching it. A failure met while painting is signalled, for the window
// that holds the pane to report (see reportPaintFailures).
// A zoomable pane lets the wheel zoom about the pointer, a drag move the
// enlarged picture and a double-click show it whole again; its region stays
// for the pictures that follow (see ZoomRegion).
#include "pictures/picture.h"
#include "ui/zoomregion.h"

#include <QWidget>
#include <optional>

namespace nubivu {

class PicturePane : public QWidget {
    Q_OBJECT
public:
    explicit PicturePane(QWidget* parent = nullptr);

    Picture& picture() { return picture_; }
    const Picture& picture() const { return picture_; }

    // Off by default: the picture fills the pane, as designed.
    void setKeepAspect(bool keep);
    bool keepsAspect() const { return keepAspect_; }
    // Where the picture is drawn: the whole pane, or the largest part of it
    // with the picture's aspect ratio, centred.
    QRect pictureRect() const;
    // The size the next picture will be drawn at, known before it is
    // loaded: the pane's own while it stretches its picture; with the aspect
    // kept, the size the picture on show is drawn at (the next one's
    // depends on it: most likely it is of the same size); empty when hidden,
    // with the aspect kept when no picture is shown, or while a region is
    // zoomed into.
    QSize drawSizeAhead() const;
    // The picture's own size, without the sign a metafile may give it.
    QSize pictureSize() const;

    // Off by default: the mouse does nothing to the picture, as designed.
    void setZoomable(bool zoomable);
    bool isZoomable() const { return zoomable_; }
    // The pane's region; whoever changes it from outside calls update().
    ZoomRegion& zoomRegion() { return zoom_; }
    const ZoomRegion& zoomRegion() const { return zoom_; }
    // Whether the current picture is shown in part.
    bool isZoomed() const { return zoom_.zoomsInto(pictureSize()); }

Q_SIGNALS:
    // From inside the paint event: the receiver must not open a modal box there.
    void paintFailed(const QString& message, const QString& fileName);

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    Picture picture_;
    bool keepAspect_ = false;
    bool zoomable_ = false;
    ZoomRegion zoom_;
    std::optional<QPointF> dragFrom_;
};

} // namespace nubivu
