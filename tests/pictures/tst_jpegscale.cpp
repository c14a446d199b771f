#include "graphicbytes.h"
#include "jpegtools.h"
#include "pictures/graphicerrors.h"
#include "pictures/jpegimage.h"
#include "pictures/jpegscale.h"
#include "pictures/smoothscale.h"
#include "testrunner.h"

#include <QBuffer>
#include <QPainter>
#include <QTest>

#include <cmath>

using namespace nubivu;
using namespace nubivu::test;

namespace {

// Broad colour waves with no detail finer than a few pixels: what a reduced
// decode and a reduced full decode must agree on.
QImage smoothPicture(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const double u = double(x) / width, v = double(y) / height;
            const auto level = [](double w) { return int(127.5 + 120 * w); };
            line[x] = qRgb(level(std::sin(6.0 * u + 2.0 * v)), level(std::cos(5.0 * v - 3.0 * u)),
                           level(std::sin(4.0 * u * v + 1.0)));
        }
    }
    return image;
}

// The pane as the program paints it: smooth, the picture stretched into it.
QImage paint(JpegImage& image, QSize size) {
    QImage pane(size, QImage::Format_RGB32);
    pane.fill(Qt::black);
    QPainter painter(&pane);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    image.drawInto(painter, pane.rect());
    return pane;
}

struct Difference {
    int most = 0;
    double mean = 0;
};

Difference difference(const QImage& a, const QImage& b) {
    Difference d;
    qint64 sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            for (int c : {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q)}) {
                d.most = std::max(d.most, std::abs(c));
                sum += std::abs(c);
            }
        }
    d.mean = double(sum) / (3.0 * a.width() * a.height());
    return d;
}

} // namespace

class TestJpegScale : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void chosenScale_data() {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("drawn");
        QTest::addColumn<int>("denominator");
        const QSize disk(5500, 5500);
        QTest::newRow("disk in a pane of a 1920 screen") << disk << QSize(620, 350) << 8;
        QTest::newRow("disk, eighth just covers") << disk << QSize(688, 688) << 8;
        QTest::newRow("disk, one past the eighth") << disk << QSize(689, 400) << 4;
        QTest::newRow("disk alone full screen") << disk << QSize(1080, 1080) << 4;
        QTest::newRow("disk, one past the quarter") << disk << QSize(1376, 1376) << 2;
        QTest::newRow("disk at half") << disk << QSize(2750, 2750) << 2;
        QTest::newRow("disk just over half") << disk << QSize(2751, 2000) << 1;
        QTest::newRow("disk at its size") << disk << disk << 1;
        QTest::newRow("disk zoomed in") << disk << QSize(11000, 11000) << 1;
        QTest::newRow("size not known") << disk << QSize() << 1;
        QTest::newRow("odd size, rounded up") << QSize(1001, 999) << QSize(126, 125) << 8;
        QTest::newRow("odd size, one past") << QSize(1001, 999) << QSize(127, 125) << 4;
        QTest::newRow("wide, height decides") << QSize(8000, 1000) << QSize(1000, 200) << 4;
        QTest::newRow("tall, width decides") << QSize(600, 6000) << QSize(151, 700) << 2;
        QTest::newRow("small picture, tiny pane") << QSize(16, 16) << QSize(2, 2) << 8;
        QTest::newRow("no picture") << QSize() << QSize(100, 100) << 1;
    }
    void chosenScale() {
        QFETCH(QSize, picture);
        QFETCH(QSize, drawn);
        QFETCH(int, denominator);
        QCOMPARE(jpegScaleDenominator(picture, drawn), denominator);
    }

    void paneMatchesTheFullDecode_data() {
        QTest::addColumn<QSize>("pane");
        QTest::addColumn<QSize>("decoded");
        QTest::newRow("half") << QSize(500, 300) << QSize(501, 301);
        QTest::newRow("quarter") << QSize(240, 150) << QSize(251, 151);
        QTest::newRow("eighth") << QSize(120, 70) << QSize(126, 76);
        QTest::newRow("eighth, squeezed") << QSize(90, 40) << QSize(126, 76);
    }
    void paneMatchesTheFullDecode() {
        QFETCH(QSize, pane);
        QFETCH(QSize, decoded);
        const QByteArray jpeg = makeJpeg(smoothPicture(1001, 601), 92);
        JpegImage reduced;
        loadFromBytes(reduced, jpeg);
        const QImage shown = paint(reduced, pane);
        QCOMPARE(reduced.bitmapFor(pane).image().size(), decoded);
        QCOMPARE(reduced.width(), 1001); // the picture's own size all the same

        JpegImage full;
        loadFromBytes(full, jpeg);
        const QImage reference = scaledSmoothly(full.bitmap().image(), pane);
        const Difference d = difference(shown, reference);
        // A pane pixel spans up to 8 levels of these waves: a picture
        // squeezed by a pixel of the reduced decode is off by more on average.
        QVERIFY2(d.most <= 10 && d.mean <= 2.0,
                 qPrintable(QStringLiteral("most %1, mean %2").arg(d.most).arg(d.mean)));

        // Prepared ahead, the pane is the same.
        JpegImage prepared;
        loadFromBytes(prepared, jpeg);
        prepared.prepareDraw(pane);
        QCOMPARE(paint(prepared, pane), shown);
    }

    void largeAgainAfterSmallIsTheFullPicture() {
        const QByteArray jpeg = makeJpeg(smoothPicture(400, 320), 90);
        JpegImage image;
        loadFromBytes(image, jpeg);
        JpegImage untouched;
        loadFromBytes(untouched, jpeg);
        paint(image, {50, 40});
        QCOMPARE(paint(image, {400, 320}), untouched.bitmap().image());
        paint(image, {100, 80});
        // Saving and copying give the file's own picture whatever was drawn.
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        image.saveStream(out);
        QCOMPARE(out.data(), jpeg);
        JpegImage copy;
        copy.copyFrom(image);
        QCOMPARE(copy.bitmap().image(), untouched.bitmap().image());
        QCOMPARE(copy.bitmapFor({100, 80}).image(), image.bitmapFor({100, 80}).image());
    }

    void dataErrorToldOnceWhateverTheSize() {
        const QByteArray sound = makeJpeg(smoothPicture(96, 64), 90);
        // A second frame header after the scan: libjpeg stops with an error
        // once every row is out, at any scale.
        QByteArray broken = sound;
        const qsizetype sof = sound.indexOf("\xFF\xC0");
        const quint16 length = quint16(uchar(sound[sof + 2]) << 8 | uchar(sound[sof + 3]));
        broken.insert(broken.size() - 2, sound.mid(sof, 2 + length));
        JpegImage image;
        loadFromBytes(image, broken);
        QVERIFY_THROWS_EXCEPTION(EJPEG, paint(image, {24, 16}));
        const QImage small = paint(image, {24, 16});
        const QImage large = paint(image, {96, 64}); // a full decode meets it again: not told
        paint(image, {12, 8});
        JpegImage good;
        loadFromBytes(good, sound);
        QCOMPARE(small, paint(good, {24, 16}));
        QCOMPARE(large, good.bitmap().image());
    }
};

NUBIVU_TEST(TestJpegScale)
#include "tst_jpegscale.moc"
