#include "ui/zoomkeys.h"

#include <QKeyEvent>

namespace nubivu {

std::optional<ZoomKey> zoomKeyFor(const QKeyEvent& event) {
    // Shift may come with + and the keypad flag with any of them.
    const Qt::KeyboardModifiers mods =
        event.modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    if (mods != Qt::ControlModifier) return std::nullopt;
    switch (event.key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal: return ZoomKey::In;
    case Qt::Key_Minus: return ZoomKey::Out;
    case Qt::Key_0: return ZoomKey::Whole;
    default: return std::nullopt;
    }
}

void zoomByKey(ZoomKey key, const std::vector<ZoomTarget>& targets,
               std::optional<QPointF> pointer) {
    if (key == ZoomKey::Whole) {
        for (const ZoomTarget& t : targets) t.region->reset();
        return;
    }
    const double factor = key == ZoomKey::In ? ZoomStep : 1 / ZoomStep;
    for (const ZoomTarget& t : targets) {
        if (pointer && t.view.contains(*pointer)) {
            if (!t.picture.isEmpty()) t.region->zoomAbout(t.picture, t.view, *pointer, factor);
            return;
        }
    }
    for (const ZoomTarget& t : targets)
        if (!t.picture.isEmpty()) t.region->zoomAbout(t.picture, t.view, t.view.center(), factor);
}

} // namespace nubivu
