#pragma once
// A JPEG picture over libjpeg: the file is held in memory from loading on, its
// header read at once, its pixels decoded when they are first needed, and
// only as many of them as are shown: a picture drawn small is decoded at the
// libjpeg reduction that still covers the drawn size (see jpegscale.h).
#include "pictures/bitmap.h"
#include "pictures/graphic.h"

#include <QByteArray>

namespace nubivu {

class JpegImage : public Graphic {
    NUBIVU_GRAPHIC(JpegImage)
public:
    // Raises EJPEG "JPEG エラー #n" when libjpeg rejects the header.
    void loadStream(QIODevice& stream) override;
    // Writes the file as it was read.
    void saveStream(QIODevice& stream) const override;
    // Stretches the picture decoded for the rectangle's size (bitmapFor) to
    // the rectangle. An error in the image data is raised from the first
    // decode that meets it only, the rows decoded before it drawn.
    void drawInto(QPainter& painter, const QRect& rect) override;
    // Decodes for that size as drawInto would, and scales the result to it.
    void prepareDraw(QSize size) override;
    void copyFrom(const Graphic& source) override;

    int width() const override { return width_; }
    int height() const override { return height_; }
    bool empty() const override { return data_.isEmpty(); }
    QVector<QRgb> palette() const override;

    bool grayscale() const { return grayscale_; }
    bool progressiveEncoding() const { return progressive_; }

    // The decoded picture: 24 bits of colour (held as Format_RGB32, the form
    // that draws fastest), or 8 bits (Format_Indexed8) with a 236-colour palette for
    // grayscale files and with the low-colour option. Decodes on the
    // first call (raising EJPEG once on a data error, keeping what was
    // decoded); later calls return what that decode produced.
    const Bitmap& bitmap();
    // The picture decoded to be drawn whole at drawnSize: the full picture
    // (bitmap()) for a size jpegScaleDenominator gives 1 for, otherwise the
    // reduced decode, made on the first call for that reduction and kept
    // until another reduction is asked for. Asking for a reduced decode
    // gives the full one back: the picture is no longer shown large. Raises
    // as bitmap() does, EJPEG at most once for the picture.
    const Bitmap& bitmapFor(QSize drawnSize);
    // The pixels of bitmapFor(drawnSize), less a last column or row that
    // stands for less than half a pixel of the picture at that reduction:
    // the picture's own extent to be stretched as a whole.
    QImage imageFor(QSize drawnSize);

    void setDecodeOptions(const DecodeOptions& options) override { options_ = options; }

private:
    // Decodes at 1/denominator into target; raises EJPEG on a data error
    // unless one was raised for this picture before.
    void decode(int denominator, Bitmap& target);
    // Where the decode for that drawn size is held.
    Bitmap& holderFor(QSize drawnSize);
    // A reduced decode ends in a partial block where the picture's size is
    // not a multiple of the reduction: its last column or row stands for
    // less than a pixel. Stretched whole to the drawn size it would squeeze
    // the picture by up to a pixel of the reduced size; it is stretched to
    // this size instead, clipped to the drawn one.
    QSize stretchedSizeFor(QSize drawnSize) const;
    void drawHeld(QPainter& painter, const QRect& rect);

    QByteArray data_;
    int width_ = 0;
    int height_ = 0;
    bool grayscale_ = false;
    bool progressive_ = false;
    bool decoded_ = false;
    bool errorRaised_ = false;
    DecodeOptions options_;
    Bitmap bitmap_; // the full picture, once decoded
    // The last reduced decode and its denominator; 0 for none.
    Bitmap reduced_;
    int reducedDenominator_ = 0;
};

} // namespace nubivu
