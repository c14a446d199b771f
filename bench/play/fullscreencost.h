#pragma once
// What a row costs on the projector: its three pictures decoded for the
// sizes the full-screen view draws them at, then painted by the view, scaled
// smoothly to a 1920 x 1080 screen; against decoding them alone. Or rows
// played as the program plays them, decoded ahead on the cores allowed.
#include "lessonplayer.h"
#include "pictures/formatregistry.h"
#include "slideshow/decodeahead.h"

#include <array>
#include <memory>
#include <vector>

namespace playbench {

class FullScreenCost {
public:
    FullScreenCost();
    ~FullScreenCost();

    // Milliseconds to decode every row's pictures, the one way or the other.
    double decodeMs(const std::vector<RowFiles>& rows);
    double decodeAndPaintMs(const std::vector<RowFiles>& rows);
    // Milliseconds to show every row in turn, the next two decoded ahead
    // while one is painted, as a play as fast as the pictures load does.
    double playedMs(const std::vector<RowFiles>& rows);

private:
    struct View;
    using Sizes = std::array<QSize, 3>;
    // Where the view draws pictures of the sizes of that row's.
    Sizes drawSizes(const RowFiles& row) const;
    std::array<nubivu::DecodedPicture, 3> decodeRow(const RowFiles& row, const Sizes& sizes) const;
    void paintRow(std::vector<nubivu::DecodedPicture>& pictures, const Sizes& sizes, int number,
                  int count);

    nubivu::FormatRegistry formats_;
    std::unique_ptr<View> view_;
};

} // namespace playbench
