#include "ui/zoomregion.h"

#include <algorithm>

namespace nubivu {

bool ZoomRegion::zoomsInto(QSize picture) const { return zoomed() && picture == size_; }

QRectF ZoomRegion::sourceFor(QSize picture) const {
    return zoomsInto(picture) ? region_ : QRectF(QPointF(0, 0), QSizeF(picture));
}

double ZoomRegion::scaleFor(QSize picture) const {
    return zoomsInto(picture) ? picture.width() / region_.width() : 1.0;
}

void ZoomRegion::zoomAbout(QSize picture, const QRectF& view, QPointF point, double factor) {
    if (picture.isEmpty() || view.isEmpty() || !(factor > 0)) return;
    const QRectF source = sourceFor(picture);
    const double limit = std::min(MaxScale, double(std::min(picture.width(), picture.height())));
    const double scale = std::min(limit, scaleFor(picture) * factor);
    // Steps in and out again may not multiply back to exactly 1.
    if (scale <= 1.0 + 1e-9) {
        reset();
        return;
    }
    // The picture point under the pointer, and where it sits across the view.
    const double fx = std::clamp((point.x() - view.left()) / view.width(), 0.0, 1.0);
    const double fy = std::clamp((point.y() - view.top()) / view.height(), 0.0, 1.0);
    const QPointF anchor(source.left() + fx * source.width(), source.top() + fy * source.height());
    const QSizeF size(picture.width() / scale, picture.height() / scale);
    region_ = QRectF(anchor.x() - fx * size.width(), anchor.y() - fy * size.height(), size.width(),
                     size.height());
    size_ = picture;
    clampTo(picture);
}

void ZoomRegion::pan(QSize picture, const QRectF& view, QPointF move) {
    if (!zoomsInto(picture) || view.isEmpty()) return;
    region_.translate(-move.x() * region_.width() / view.width(),
                      -move.y() * region_.height() / view.height());
    clampTo(picture);
}

void ZoomRegion::reset() {
    size_ = QSize();
    region_ = QRectF();
}

void ZoomRegion::clampTo(QSize picture) {
    region_.moveLeft(std::clamp(region_.left(), 0.0, picture.width() - region_.width()));
    region_.moveTop(std::clamp(region_.top(), 0.0, picture.height() - region_.height()));
}

} // namespace nubivu
