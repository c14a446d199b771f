#pragma once
// The zoom keys on a window of picture panes: Ctrl with +, - and 0 reach
// the panes from wherever the focus is in the window (see zoomByKey for
// which pane they act on).
#include <QObject>
#include <functional>
#include <vector>

class QWidget;

namespace nubivu {

class PicturePane;

class PaneZoomKeys : public QObject {
    Q_OBJECT
public:
    // Makes the panes zoomable and listens on window, which owns the
    // result. mayAct answers whether the window takes keys now.
    PaneZoomKeys(QWidget* window, std::vector<PicturePane*> panes, std::function<bool()> mayAct);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window_;
    std::vector<PicturePane*> panes_;
    std::function<bool()> mayAct_;
};

} // namespace nubivu
