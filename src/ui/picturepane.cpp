#include "ui/picturepane.h"

#include "core/errors.h"
#include "ui/fullscreenlayout.h"
#include "ui/zoomkeys.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <cmath>
#include <cstdlib>

namespace nubivu {

PicturePane::PicturePane(QWidget* parent) : QWidget(parent) {
    connect(&picture_, &Picture::changed, this, qOverload<>(&QWidget::update));
}

void PicturePane::setKeepAspect(bool keep) {
    if (keep == keepAspect_) return;
    keepAspect_ = keep;
    update();
}

QRect PicturePane::pictureRect() const {
    if (!keepAspect_) return rect();
    // A metafile may give its size with a sign.
    return fitKeepingAspect(pictureSize(), rect());
}

QSize PicturePane::pictureSize() const {
    return QSize(std::abs(picture_.width()), std::abs(picture_.height()));
}

void PicturePane::setZoomable(bool zoomable) {
    zoomable_ = zoomable;
    if (!zoomable_ && zoom_.zoomed()) {
        zoom_.reset();
        update();
    }
}

QSize PicturePane::drawSizeAhead() const {
    // Zoomed, the next picture of the kept size is drawn in part, never whole.
    if (!isVisible() || zoom_.zoomed()) return QSize();
    // With the aspect kept the size depends on the picture; a slot's
    // pictures mostly share one size, so the one on show is the guess.
    if (keepAspect_) return picture_.empty() ? QSize() : pictureRect().size();
    return size();
}

void PicturePane::paintEvent(QPaintEvent*) {
    Graphic* graphic = picture_.graphic();
    if (!graphic || graphic->empty()) return;
    QPainter painter(this);
    // Bilinear: an enlarged picture shows no blocks, and a reduced one costs
    // no more than the pane's own pixels.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    try {
        const QSize size = pictureSize();
        // Unzoomed, the pane draws exactly as it always has.
        if (zoom_.zoomsInto(size))
            graphic->drawPart(painter, pictureRect(), zoom_.sourceFor(size));
        else
            graphic->drawInto(painter, pictureRect());
    } catch (const ENubivuError& e) {
        Q_EMIT paintFailed(e.message(), picture_.fileName());
    }
}

void PicturePane::wheelEvent(QWheelEvent* event) {
    const int notches = event->angleDelta().y();
    if (!zoomable_ || picture_.empty() || notches == 0) {
        event->ignore();
        return;
    }
    zoom_.zoomAbout(pictureSize(), pictureRect(), event->position(),
                    std::pow(ZoomStep, notches / 120.0));
    update();
}

void PicturePane::mousePressEvent(QMouseEvent* event) {
    if (!zoomable_ || event->button() != Qt::LeftButton || !isZoomed()) {
        event->ignore();
        return;
    }
    dragFrom_ = event->position();
    setCursor(Qt::ClosedHandCursor);
}

void PicturePane::mouseMoveEvent(QMouseEvent* event) {
    if (!dragFrom_) {
        event->ignore();
        return;
    }
    zoom_.pan(pictureSize(), pictureRect(), event->position() - *dragFrom_);
    dragFrom_ = event->position();
    update();
}

void PicturePane::mouseReleaseEvent(QMouseEvent* event) {
    if (!dragFrom_) {
        event->ignore();
        return;
    }
    dragFrom_.reset();
    unsetCursor();
}

void PicturePane::mouseDoubleClickEvent(QMouseEvent* event) {
    // A pane shown whole leaves the double-click to its window, as ever.
    if (!zoomable_ || !zoom_.zoomed()) {
        event->ignore();
        return;
    }
    zoom_.reset();
    update();
}

} // namespace nubivu
