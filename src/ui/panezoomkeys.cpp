#include "ui/panezoomkeys.h"

#include "ui/picturepane.h"
#include "ui/zoomkeys.h"

#include <QCursor>
#include <QKeyEvent>

namespace nubivu {

PaneZoomKeys::PaneZoomKeys(QWidget* window, std::vector<PicturePane*> panes,
                           std::function<bool()> mayAct)
    : QObject(window), window_(window), panes_(std::move(panes)), mayAct_(std::move(mayAct)) {
    for (PicturePane* pane : panes_) pane->setZoomable(true);
    // Keys that no control took rise to the window.
    window_->installEventFilter(this);
}

bool PaneZoomKeys::eventFilter(QObject* watched, QEvent* event) {
    if (watched != window_ || event->type() != QEvent::KeyPress) return false;
    const std::optional<ZoomKey> key = zoomKeyFor(*static_cast<QKeyEvent*>(event));
    if (!key || (mayAct_ && !mayAct_())) return false;
    std::vector<ZoomTarget> targets;
    for (PicturePane* pane : panes_) {
        if (!pane->isVisible()) continue;
        const QRect view = pane->pictureRect().translated(pane->mapTo(window_, QPoint()));
        targets.push_back({&pane->zoomRegion(),
                           pane->picture().empty() ? QSize() : pane->pictureSize(), QRectF(view)});
    }
    const QPoint pointer = window_->mapFromGlobal(QCursor::pos());
    zoomByKey(*key, targets,
              window_->rect().contains(pointer) ? std::optional<QPointF>(pointer) : std::nullopt);
    for (PicturePane* pane : panes_) pane->update();
    return true;
}

} // namespace nubivu
