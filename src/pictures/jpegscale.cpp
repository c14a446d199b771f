#include "pictures/jpegscale.h"

namespace nubivu {

namespace {
int dividedRoundingUp(int length, int denominator) {
    return int((qint64(length) + denominator - 1) / denominator);
}
} // namespace

QSize jpegScaledSize(QSize pictureSize, int denominator) {
    return {dividedRoundingUp(pictureSize.width(), denominator),
            dividedRoundingUp(pictureSize.height(), denominator)};
}

int jpegScaleDenominator(QSize pictureSize, QSize drawnSize) {
    if (pictureSize.isEmpty() || drawnSize.isEmpty()) return 1;
    for (int denominator : {8, 4, 2}) {
        const QSize reduced = jpegScaledSize(pictureSize, denominator);
        if (reduced.width() >= drawnSize.width() && reduced.height() >= drawnSize.height())
            return denominator;
    }
    return 1;
}

} // namespace nubivu
