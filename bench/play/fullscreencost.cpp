#include "fullscreencost.h"

#include "datalist/imageslot.h"
#include "slideshow/decodeahead.h"
#include "ui/fullscreenview.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>

using namespace nubivu;

namespace playbench {

namespace {
constexpr QSize kScreen(1920, 1080);

template <typename Work> double timeRows(const std::vector<RowFiles>& rows, Work work) {
    QElapsedTimer clock;
    clock.start();
    for (size_t r = 0; r < rows.size(); ++r) work(int(r) + 1, rows[r]);
    return double(clock.nsecsElapsed()) / 1e6;
}

QStringList pathsOf(const RowFiles& row) { return {row[0], row[1], row[2]}; }
} // namespace

struct FullScreenCost::View {
    // The offscreen screen is small: the view is sized by hand and painted
    // into a picture of the screen, as the window system would have it.
    View() : target(kScreen, QImage::Format_RGB32) { view.resize(kScreen); }
    FullScreenView view;
    QImage target;
};

FullScreenCost::FullScreenCost() : view_(std::make_unique<View>()) {}
FullScreenCost::~FullScreenCost() = default;

FullScreenCost::Sizes FullScreenCost::drawSizes(const RowFiles& row) const {
    Sizes pictures;
    for (size_t i = 0; i < pictures.size(); ++i) pictures[i] = QImageReader(row[i]).size();
    return view_->view.pictureDrawSizes(pictures);
}

std::array<DecodedPicture, 3> FullScreenCost::decodeRow(const RowFiles& row,
                                                        const Sizes& sizes) const {
    return {decodePicture(formats_, row[0], {}, sizes[0]),
            decodePicture(formats_, row[1], {}, sizes[1]),
            decodePicture(formats_, row[2], {}, sizes[2])};
}

void FullScreenCost::paintRow(std::vector<DecodedPicture>& pictures, const Sizes& sizes, int number,
                              int count) {
    std::array<FullScreenPane, FullScreenView::PaneCount> panes;
    for (size_t i = 0; i < panes.size(); ++i)
        panes[i] = {pictureImage(pictures[i].graphic.get(), sizes[i]), defaultTitles()[i],
                    QFileInfo(pictures[i].path).fileName()};
    view_->view.showRow(panes, number, count);
    view_->view.render(&view_->target);
}

double FullScreenCost::decodeMs(const std::vector<RowFiles>& rows) {
    const Sizes sizes = drawSizes(rows.front());
    return timeRows(rows, [&](int, const RowFiles& row) { decodeRow(row, sizes); });
}

double FullScreenCost::decodeAndPaintMs(const std::vector<RowFiles>& rows) {
    const Sizes sizes = drawSizes(rows.front());
    const int count = int(rows.size());
    return timeRows(rows, [&](int number, const RowFiles& row) {
        std::array<DecodedPicture, 3> decoded = decodeRow(row, sizes);
        std::vector<DecodedPicture> pictures(std::make_move_iterator(decoded.begin()),
                                             std::make_move_iterator(decoded.end()));
        paintRow(pictures, sizes, number, count);
    });
}

double FullScreenCost::playedMs(const std::vector<RowFiles>& rows) {
    const Sizes sizes = drawSizes(rows.front());
    const std::vector<QSize> drawSizes(sizes.begin(), sizes.end());
    DecodeAhead ahead([this](const QString& path, QSize drawSize) {
        return decodePicture(formats_, path, {}, drawSize);
    });
    const int count = int(rows.size());
    const auto askFrom = [&](int first) {
        std::vector<DecodeAhead::RowRequest> next;
        for (int r = first; r < count && next.size() < DecodeAhead::MaxRowsAhead; ++r)
            next.push_back({r, pathsOf(rows[size_t(r)]), drawSizes});
        ahead.request(next);
    };
    askFrom(0);
    return timeRows(rows, [&](int number, const RowFiles& row) {
        std::optional<DecodedRow> taken =
            ahead.take(number - 1, pathsOf(row), DecodeAhead::Help::RowsAfterToo);
        askFrom(number);
        if (taken) paintRow(taken->pictures, sizes, number, count);
    });
}

} // namespace playbench
