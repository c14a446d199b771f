#pragma once
// The zoom keys of the picture panes and of full screen: Ctrl with + (or =
// where + needs Shift) and - zoom in and out, Ctrl+0 shows the whole
// pictures again. Plain + and - stay the play speed's.
#include "ui/zoomregion.h"

#include <optional>
#include <vector>

class QKeyEvent;

namespace nubivu {

enum class ZoomKey { In, Out, Whole };

// One wheel notch or one key press enlarges by this much.
inline constexpr double ZoomStep = 1.25;

std::optional<ZoomKey> zoomKeyFor(const QKeyEvent& event);

// A region with the picture it is applied to and the rectangle that whole
// picture would be drawn into, in coordinates the targets share.
struct ZoomTarget {
    ZoomRegion* region;
    QSize picture;
    QRectF view;
};

// In and Out act on the target under the pointer, about the pointer; with
// the pointer over none (or not known), on every target about its centre.
// Whole resets them all. Targets without a picture are left alone, and
// so are the others when the pointer is over one of those.
void zoomByKey(ZoomKey key, const std::vector<ZoomTarget>& targets, std::optional<QPointF> pointer);

} // namespace nubivu
