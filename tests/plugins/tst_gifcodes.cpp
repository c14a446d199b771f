// GIF image data written code by code, for the streams other readers show
// and a strict reader refuses: a code table that fills up and goes on
// without a clear code, and a code past the table's end after good data.
#include "pluginloader.h"
#include "testrunner.h"

#include <QTest>

using namespace nubivu::test;

namespace {

// Four colours; the screen's background is colour 2.
constexpr QRgb kColors[4] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 0)};
constexpr int kBackground = 2;
constexpr int kClear = 4, kEnd = 5;

QByteArray le16(int v) { return QByteArray(1, char(v & 0xff)) + char((v >> 8) & 0xff); }

// The codes packed at the width a reader expects at each point: the table
// grows by one entry per code after the first since a clear, up to 4096.
QByteArray packCodes(const QList<int>& codes) {
    QByteArray packed;
    quint32 bits = 0;
    int count = 0, size = 3, next = kClear + 2;
    bool afterClear = true;
    for (int code : codes) {
        bits |= quint32(code) << count;
        for (count += size; count >= 8; count -= 8, bits >>= 8) packed.append(char(bits & 0xff));
        if (code == kClear) {
            size = 3, next = kClear + 2, afterClear = true;
        } else if (afterClear) {
            afterClear = false;
        } else if (next < 4096 && ++next == 1 << size && size < 12) {
            ++size;
        }
    }
    if (count > 0) packed.append(char(bits & 0xff));
    return packed;
}

// A width x height frame covering the screen, colour 3 transparent if asked.
QByteArray gifOf(int width, int height, const QList<int>& codes, bool transparent) {
    QByteArray gif = "GIF89a" + le16(width) + le16(height);
    gif += char(0x81), gif += char(kBackground), gif += char(0);
    for (QRgb c : kColors) gif += char(qRed(c)), gif += char(qGreen(c)), gif += char(qBlue(c));
    if (transparent)
        gif += QByteArray::fromHex("21f904010000"
                                   "03"
                                   "00");
    gif += ',' + le16(0) + le16(0) + le16(width) + le16(height) + char(0);
    gif += char(2); // the smallest code size
    const QByteArray data = packCodes(codes);
    for (qsizetype at = 0; at < data.size(); at += 255) {
        const QByteArray block = data.mid(at, 255);
        gif += char(block.size()) + block;
    }
    gif += char(0);
    gif += ';';
    return gif;
}

// The pixels the codes stand for; past the last of them, transparent or
// the background.
QImage expectedOf(int width, int height, const QList<int>& pixels, bool transparent) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(transparent ? qRgba(0, 0, 0, 0) : kColors[kBackground]);
    for (int i = 0; i < int(pixels.size()) && i < width * height; ++i) {
        const int p = pixels[size_t(i)];
        image.setPixel(i % width, i / width,
                       transparent && p == 3 ? qRgba(0, 0, 0, 0) : kColors[p]);
    }
    return image;
}

int pattern(int i) { return (i * 7 / 3) % 4; }

} // namespace

class TestGifCodes : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void decodes_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<QList<int>>("codes");
        QTest::addColumn<QList<int>>("pixels");
        QTest::addColumn<bool>("transparent");
        const int w = 64, h = 80;
        // Pixel values alone, one code each: the table fills after 4090
        // codes, and the rest come at 12 bits without a clear.
        QList<int> full{kClear}, fullPixels;
        for (int i = 0; i < w * h; ++i) {
            full.push_back(pattern(i));
            fullPixels.push_back(pattern(i));
        }
        QList<int> deferred = full;
        deferred.push_back(kEnd);
        QTest::newRow("table full, no clear") << w << h << deferred << fullPixels << false;
        QTest::newRow("table full, no clear, transparent")
            << w << h << deferred << fullPixels << true;

        // A late clear: the table starts again at 3 bits, its first entry
        // (code 6) the two pixels after the clear; the end code comes two
        // pixels early.
        QList<int> late = full.mid(0, full.size() - 8);
        late << kClear << 1 << 2 << 6 << 6 << kEnd;
        QList<int> latePixels = fullPixels.mid(0, fullPixels.size() - 8);
        latePixels << 1 << 2 << 1 << 2 << 1 << 2;
        QTest::newRow("table full, then a clear") << w << h << late << latePixels << false;

        // Code 6 while it is being defined: the previous string and its first pixel.
        QTest::newRow("code being defined")
            << 4 << 1 << QList<int>{kClear, 3, 6, kEnd} << QList<int>{3, 3, 3} << false;

        // Good data, then a code the table does not hold yet: what came
        // before it is kept, part of a row included.
        QList<int> past{kClear}, pastPixels;
        for (int i = 0; i < w * 3 + 10; ++i) {
            past.push_back(pattern(i));
            pastPixels.push_back(pattern(i));
        }
        // The table ends at code 206 here.
        past << 250 << 0;
        QTest::newRow("code past the table") << w << h << past << pastPixels << false;
        QTest::newRow("code past the table, transparent") << w << h << past << pastPixels << true;
        // Twelve pixels in, the table ends at code 16 (5-bit codes).
        QList<int> early = past.mid(0, 13);
        early << 30;
        QTest::newRow("code past the table in the first row")
            << w << h << early << pastPixels.mid(0, 12) << false;
        QTest::newRow("no end code, data cut short")
            << w << h << past.mid(0, past.size() - 2) << pastPixels << true;
    }
    void decodes() {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(QList<int>, codes);
        QFETCH(QList<int>, pixels);
        QFETCH(bool, transparent);
        PluginLoader loader(QStringLiteral("ifgif"));
        QVERIFY2(loader.loaded(), qPrintable(loader.error()));
        const Decoded decoded = loader.decode(gifOf(width, height, codes, transparent));
        QCOMPARE(decoded.result, SPI_ALL_RIGHT);
        const QImage expected = expectedOf(width, height, pixels, transparent);
        QCOMPARE(decoded.image.size(), expected.size());
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (decoded.image.pixel(x, y) != expected.pixel(x, y))
                    QFAIL(qPrintable(QStringLiteral("(%1, %2): %3, not %4")
                                         .arg(x)
                                         .arg(y)
                                         .arg(decoded.image.pixel(x, y), 8, 16)
                                         .arg(expected.pixel(x, y), 8, 16)));
    }

    // Nothing decodable at all is broken data, not an empty picture.
    void nothingDecodesIsBroken() {
        PluginLoader loader(QStringLiteral("ifgif"));
        QCOMPARE(loader.decode(gifOf(4, 4, {kClear, 7, 0, 0}, false)).result, SPI_BROKEN_DATA);
    }
};

NUBIVU_TEST(TestGifCodes)
#include "tst_gifcodes.moc"
