#pragma once
// The part of a pane's pictures that is shown when the teacher zooms in: a
// rectangle in the picture's own pixels, kept for pictures of one size. It
// belongs to the pane, not to a picture, so stepping and playing show the
// same region of every row as long as the pictures' sizes agree; a picture
// of another size shows whole, and the region comes back with the next
// picture of the kept size. Views are the rectangles the whole picture
// would be drawn into; points and moves are given in their coordinates.
#include <QPointF>
#include <QRectF>
#include <QSize>

namespace nubivu {

class ZoomRegion {
public:
    // No deeper than this many times the whole picture, nor below one
    // picture pixel across.
    static constexpr double MaxScale = 64.0;

    // Whether a picture of this size is shown in part.
    bool zoomsInto(QSize picture) const;
    // The part of a picture of this size to show: the region, or the whole picture.
    QRectF sourceFor(QSize picture) const;
    // How many times the whole picture is enlarged (1 when shown whole).
    double scaleFor(QSize picture) const;

    // Enlarges by factor (below 1 reduces) keeping the picture point under
    // `point` in place; back at the whole picture or beyond, the region is
    // forgotten. A picture of another size than the kept one starts whole.
    void zoomAbout(QSize picture, const QRectF& view, QPointF point, double factor);
    // Moves the picture with the pointer by `move` view pixels, never past
    // the picture's edges. Nothing happens to a picture shown whole.
    void pan(QSize picture, const QRectF& view, QPointF move);
    // Back to the whole picture for every size.
    void reset();
    bool zoomed() const { return !size_.isEmpty(); }

private:
    void clampTo(QSize picture);

    QSize size_; // the pictures' size the region belongs to; empty: none
    QRectF region_;
};

} // namespace nubivu
