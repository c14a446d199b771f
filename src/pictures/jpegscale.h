#pragma once
// How far a JPEG is reduced while it is decoded: libjpeg can put out the
// picture at 1/2, 1/4 or 1/8 of its size for a fraction of the work, which
// is all a pane showing a big picture small needs.
#include <QSize>

namespace nubivu {

// The denominator (1, 2, 4 or 8) of the smallest decode of a picture of
// pictureSize that still covers the whole picture drawn at drawnSize in both
// directions, libjpeg rounding the reduced size up. Drawn at its own size or
// larger (zoomed in), or at a size not known (empty): 1, the full picture.
int jpegScaleDenominator(QSize pictureSize, QSize drawnSize);

// The size libjpeg decodes a picture of pictureSize to at that denominator.
QSize jpegScaledSize(QSize pictureSize, int denominator);

} // namespace nubivu
