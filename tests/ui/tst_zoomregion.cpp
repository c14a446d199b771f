#include "testrunner.h"
#include "ui/zoomkeys.h"
#include "ui/zoomregion.h"

#include <QKeyEvent>
#include <QTest>

using namespace nubivu;

namespace {
const QSize Picture(400, 300);
const QRectF View(10, 20, 200, 150); // the picture drawn at half size
const QRectF Whole(0, 0, 400, 300);
} // namespace

// A pane's zoom region: the picture point under the pointer stays put, the
// region never leaves the picture, and it stays for pictures of its size.
class TestZoomRegion : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void zoomKeepsThePointUnderThePointer_data() {
        QTest::addColumn<QPointF>("pointer");
        QTest::addColumn<double>("factor");
        QTest::addColumn<QRectF>("region");
        QTest::newRow("centre, twice") << View.center() << 2.0 << QRectF(100, 75, 200, 150);
        QTest::newRow("top left corner") << View.topLeft() << 4.0 << QRectF(0, 0, 100, 75);
        QTest::newRow("bottom right corner")
            << View.bottomRight() << 2.0 << QRectF(200, 150, 200, 150);
        QTest::newRow("a quarter across") << QPointF(60, 95) << 2.0 << QRectF(50, 75, 200, 150);
        QTest::newRow("outside the view: its nearest edge")
            << QPointF(-50, 95) << 2.0 << QRectF(0, 75, 200, 150);
        QTest::newRow("no deeper than the limit")
            << View.topLeft() << 1000.0 << QRectF(0, 0, 400 / 64.0, 300 / 64.0);
    }
    void zoomKeepsThePointUnderThePointer() {
        QFETCH(QPointF, pointer);
        QFETCH(double, factor);
        QFETCH(QRectF, region);
        ZoomRegion zoom;
        zoom.zoomAbout(Picture, View, pointer, factor);
        QVERIFY(zoom.zoomsInto(Picture));
        QCOMPARE(zoom.sourceFor(Picture), region);
    }

    void zoomingAgainFollowsThePointer() {
        ZoomRegion zoom;
        const QPointF pointer(60, 95); // picture point (100, 150)
        zoom.zoomAbout(Picture, View, pointer, 2);
        zoom.zoomAbout(Picture, View, pointer, 2);
        QCOMPARE(zoom.sourceFor(Picture), QRectF(75, 112.5, 100, 75));
        QCOMPARE(zoom.scaleFor(Picture), 4.0);
        // Out again by the same steps comes back to the whole picture, and no region is kept.
        zoom.zoomAbout(Picture, View, pointer, 0.5);
        QCOMPARE(zoom.sourceFor(Picture), QRectF(50, 75, 200, 150));
        zoom.zoomAbout(Picture, View, pointer, 0.5);
        QVERIFY(!zoom.zoomed());
        QCOMPARE(zoom.sourceFor(Picture), Whole);
    }

    void panFollowsTheDragAndStopsAtTheEdges_data() {
        QTest::addColumn<QPointF>("move"); // in view pixels
        QTest::addColumn<QRectF>("region");
        // Zoomed twice about the centre: one view pixel is one picture pixel.
        QTest::newRow("right by 30: the picture follows")
            << QPointF(30, 0) << QRectF(70, 75, 200, 150);
        QTest::newRow("up by 40") << QPointF(0, -40) << QRectF(100, 115, 200, 150);
        QTest::newRow("far right: left edge") << QPointF(500, 0) << QRectF(0, 75, 200, 150);
        QTest::newRow("far up and left: bottom right")
            << QPointF(-900, -900) << QRectF(200, 150, 200, 150);
    }
    void panFollowsTheDragAndStopsAtTheEdges() {
        QFETCH(QPointF, move);
        QFETCH(QRectF, region);
        ZoomRegion zoom;
        zoom.zoomAbout(Picture, View, View.center(), 2);
        zoom.pan(Picture, View, move);
        QCOMPARE(zoom.sourceFor(Picture), region);
    }

    void wholePictureDoesNotPan() {
        ZoomRegion zoom;
        zoom.pan(Picture, View, QPointF(30, 30));
        QVERIFY(!zoom.zoomed());
        QCOMPARE(zoom.sourceFor(Picture), Whole);
    }

    void regionStaysForPicturesOfItsSize() {
        ZoomRegion zoom;
        zoom.zoomAbout(Picture, View, View.topLeft(), 4);
        const QRectF region = zoom.sourceFor(Picture);
        // Another row's picture of another size shows whole and cannot be dragged...
        const QSize other(640, 480);
        QVERIFY(!zoom.zoomsInto(other));
        QCOMPARE(zoom.sourceFor(other), QRectF(0, 0, 640, 480));
        zoom.pan(other, View, QPointF(10, 10));
        // ...and the next picture of the kept size shows the same region.
        QCOMPARE(zoom.sourceFor(Picture), region);
        // Zooming the other size's picture starts from it whole and forgets the old region.
        zoom.zoomAbout(other, View, View.center(), 2);
        QCOMPARE(zoom.sourceFor(other), QRectF(160, 120, 320, 240));
        QCOMPARE(zoom.sourceFor(Picture), Whole);
        zoom.reset();
        QCOMPARE(zoom.sourceFor(other), QRectF(0, 0, 640, 480));
    }

    void keysOfZoom_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("zoom"); // -1: not a zoom key
        const int ctrl = Qt::ControlModifier;
        QTest::newRow("Ctrl++") << int(Qt::Key_Plus) << ctrl << int(ZoomKey::In);
        QTest::newRow("Ctrl+Shift++")
            << int(Qt::Key_Plus) << (ctrl | int(Qt::ShiftModifier)) << int(ZoomKey::In);
        QTest::newRow("Ctrl+= (+ without Shift)") << int(Qt::Key_Equal) << ctrl << int(ZoomKey::In);
        QTest::newRow("Ctrl+- on the keypad")
            << int(Qt::Key_Minus) << (ctrl | int(Qt::KeypadModifier)) << int(ZoomKey::Out);
        QTest::newRow("Ctrl+0") << int(Qt::Key_0) << ctrl << int(ZoomKey::Whole);
        QTest::newRow("+ alone is the speed's") << int(Qt::Key_Plus) << 0 << -1;
        QTest::newRow("- alone is the speed's") << int(Qt::Key_Minus) << 0 << -1;
        QTest::newRow("0 alone") << int(Qt::Key_0) << 0 << -1;
        QTest::newRow("Ctrl+Alt++") << int(Qt::Key_Plus) << (ctrl | int(Qt::AltModifier)) << -1;
    }
    void keysOfZoom() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, zoom);
        const QKeyEvent event(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers));
        const std::optional<ZoomKey> found = zoomKeyFor(event);
        QCOMPARE(found ? int(*found) : -1, zoom);
    }

    void keysActOnThePaneUnderThePointerElseOnAll() {
        ZoomRegion left, right, empty;
        const QRectF leftView(0, 0, 200, 150), rightView(220, 0, 200, 150);
        const std::vector<ZoomTarget> targets{{&left, Picture, leftView},
                                              {&right, Picture, rightView},
                                              {&empty, QSize(), QRectF(440, 0, 200, 150)}};
        zoomByKey(ZoomKey::In, targets, rightView.topLeft());
        QVERIFY(!left.zoomed());
        QCOMPARE(right.sourceFor(Picture).topLeft(), QPointF(0, 0));
        // The pointer between the panes: each zooms about its centre.
        zoomByKey(ZoomKey::In, targets, QPointF(210, 10));
        QCOMPARE(left.sourceFor(Picture), QRectF(40, 30, 320, 240));
        QCOMPARE(right.scaleFor(Picture), ZoomStep * ZoomStep);
        QVERIFY(!empty.zoomed());
        // Over a pane without a picture: nothing zooms.
        zoomByKey(ZoomKey::In, targets, QPointF(500, 10));
        QCOMPARE(left.sourceFor(Picture), QRectF(40, 30, 320, 240));
        QVERIFY(!empty.zoomed());
        zoomByKey(ZoomKey::Out, targets, std::nullopt);
        QVERIFY(!left.zoomed());
        QVERIFY(right.zoomed());
        zoomByKey(ZoomKey::Whole, targets, leftView.center());
        QVERIFY(!right.zoomed());
    }
};

NUBIVU_TEST(TestZoomRegion)
#include "tst_zoomregion.moc"
