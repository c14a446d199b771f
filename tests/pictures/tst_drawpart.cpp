#include "pictures/bitmap.h"
#include "pictures/jpegimage.h"
#include "testrunner.h"

#include <QBuffer>
#include <QPainter>
#include <QTest>

using namespace nubivu;

namespace {

// Four quadrants of their own colour, and a gradient across, so that a wrong
// offset or scale shows.
QImage quadrants(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool right = x >= width / 2, bottom = y >= height / 2;
            image.setPixel(x, y, qRgb(right ? 220 : 30, bottom ? 200 : 40, x * 255 / width));
        }
    return image;
}

// A picture that can only draw itself whole: parts come from the default.
class WholeOnly : public Graphic {
public:
    explicit WholeOnly(QImage image) { bitmap_.setImage(std::move(image)); }
    const GraphicClass& classType() const override { return Bitmap::staticClass(); }
    void loadStream(QIODevice&) override {}
    void saveStream(QIODevice&) const override {}
    void drawInto(QPainter& painter, const QRect& rect) override {
        bitmap_.drawInto(painter, rect);
    }
    int width() const override { return bitmap_.width(); }
    int height() const override { return bitmap_.height(); }
    bool empty() const override { return bitmap_.empty(); }

private:
    Bitmap bitmap_;
};

constexpr QRgb Marker = 0xff00ff00;

QImage drawn(Graphic& graphic, const QRect& target, const QRectF& source) {
    QImage canvas(160, 120, QImage::Format_RGB32);
    canvas.fill(Marker);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    graphic.drawPart(painter, target, source);
    return canvas;
}

int largestDifference(const QImage& a, const QImage& b, const QRect& area) {
    int most = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            most = std::max({most, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                             std::abs(qBlue(p) - qBlue(q))});
        }
    return most;
}

} // namespace

// A part of a picture drawn into a rectangle: the pixels of that part, in
// that rectangle only, the same whether the picture draws parts itself.
class TestDrawPart : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void partFillsTheTargetOnly_data() {
        QTest::addColumn<QRect>("target");
        QTest::addColumn<QRectF>("source");
        QTest::newRow("top left quadrant, enlarged")
            << QRect(10, 5, 120, 90) << QRectF(0, 0, 32, 24);
        QTest::newRow("a fractional part across the middle")
            << QRect(3, 7, 100, 75) << QRectF(20.5, 14.25, 24, 18);
        QTest::newRow("the whole picture, reduced")
            << QRect(40, 30, 32, 24) << QRectF(0, 0, 64, 48);
        QTest::newRow("bottom right corner, stretched")
            << QRect(0, 0, 160, 60) << QRectF(48, 36, 16, 12);
    }
    void partFillsTheTargetOnly() {
        QFETCH(QRect, target);
        QFETCH(QRectF, source);
        const QImage picture = quadrants(64, 48);
        Bitmap bitmap;
        bitmap.setImage(picture);
        WholeOnly whole(picture);
        const QImage fast = drawn(bitmap, target, source);
        const QImage general = drawn(whole, target, source);

        for (const QImage* shot : {&fast, &general}) {
            // Nothing outside the target...
            for (const QPoint p :
                 {target.topLeft() - QPoint(1, 1), target.bottomRight() + QPoint(1, 1),
                  QPoint(target.left() - 1, target.center().y()),
                  QPoint(target.center().x(), target.bottom() + 1)})
                if (shot->rect().contains(p)) QCOMPARE(shot->pixel(p), Marker);
            // ...and the source's pixels where they land, away from the blends at the edges.
            for (const QPointF f : {QPointF(0.2, 0.2), QPointF(0.5, 0.5), QPointF(0.8, 0.7)}) {
                const QPoint at(target.left() + int(f.x() * target.width()),
                                target.top() + int(f.y() * target.height()));
                const QPoint from(int(source.left() + (at.x() - target.left() + 0.5) *
                                                          source.width() / target.width()),
                                  int(source.top() + (at.y() - target.top() + 0.5) *
                                                         source.height() / target.height()));
                const QRgb want = picture.pixel(from), got = shot->pixel(at);
                QVERIFY2(std::abs(qRed(want) - qRed(got)) <= 12 &&
                             std::abs(qGreen(want) - qGreen(got)) <= 12 &&
                             std::abs(qBlue(want) - qBlue(got)) <= 12,
                         qPrintable(QStringLiteral("at %1,%2: %3 for %4")
                                        .arg(at.x())
                                        .arg(at.y())
                                        .arg(got, 0, 16)
                                        .arg(want, 0, 16)));
            }
        }
        const int difference = largestDifference(fast, general, target);
        QVERIFY2(difference <= 2, qPrintable(QString::number(difference)));
    }

    // A zoomed JPEG shows its full detail, whatever size its pane asked it
    // to get ready for: stripes four pixels wide, a part enlarged eight times.
    void zoomedJpegShowsItsFullDetail() {
        QImage stripes(256, 192, QImage::Format_RGB32);
        for (int y = 0; y < stripes.height(); ++y)
            for (int x = 0; x < stripes.width(); ++x)
                stripes.setPixel(x, y, (x / 4) % 2 ? 0xffffffff : 0xff000000);
        QByteArray bytes;
        QBuffer out(&bytes);
        out.open(QIODevice::WriteOnly);
        QVERIFY(stripes.save(&out, "JPG", 95));
        QBuffer in(&bytes);
        in.open(QIODevice::ReadOnly);
        JpegImage jpeg;
        jpeg.loadStream(in);
        jpeg.prepareDraw(QSize(32, 24)); // the pane's size, an eighth
        const QImage shot = drawn(jpeg, QRect(0, 0, 160, 120), QRectF(64, 48, 20, 15));
        // Source columns 66 and 70 (black, white) land at 16 and 48.
        QVERIFY2(qGray(shot.pixel(48, 60)) - qGray(shot.pixel(16, 60)) > 150,
                 qPrintable(QStringLiteral("%1 %2")
                                .arg(qGray(shot.pixel(16, 60)))
                                .arg(qGray(shot.pixel(48, 60)))));
    }
};

NUBIVU_TEST(TestDrawPart)
#include "tst_drawpart.moc"
