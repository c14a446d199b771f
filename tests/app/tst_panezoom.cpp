// Zooming into the main window's panes: the wheel, a drag, Ctrl+0 and a
// double-click, and the region kept while the rows change.
#include "app/programsettings.h"
#include "showfixture.h"
#include "testrunner.h"
#include "ui/picturepane.h"

#include <QLabel>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>

using namespace nubivu;
using namespace nubivu::test;

namespace {

// A picture whose left half is one colour and right half another.
QString halves(const QString& path, QSize size, QRgb left, QRgb right) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(right);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width() / 2; ++x) image.setPixel(x, y, left);
    image.save(path, "PNG");
    return path;
}

PicturePane* cloudPane() { return child<PicturePane>(mainForm(), "ImgKumo"); }

QImage shot() { return cloudPane()->grab().toImage(); }

QPointF leftMiddle() { return QPointF(1, cloudPane()->height() / 2.0); }
QPoint rightMiddle() { return QPoint(cloudPane()->width() - 2, cloudPane()->height() / 2); }

void wheel(QPointF at, int notches) {
    QWheelEvent event(at, cloudPane()->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(cloudPane(), &event);
}

void mouse(QEvent::Type type, QPointF at) {
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, cloudPane()->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(cloudPane(), &event);
}

constexpr QRgb Red = 0xffd02020, Blue = 0xff2040d0, Green = 0xff20b040, Yellow = 0xffe0d020,
               Grey = 0xff808080, Black = 0xff101010;

} // namespace

class TestPaneZoom : public QObject {
    Q_OBJECT

    ShowFixture fx_;

    // Four rows of cloud photos: 40 x 30 red|blue, 40 x 30 green|yellow,
    // 50 x 30 grey|black, and red|blue again.
    bool start() {
        const QSize kept(40, 30);
        std::vector<SlotPaths> rows(4);
        rows[0][0] = halves(fx_.path(QStringLiteral("k1.tpx")), kept, Red, Blue);
        rows[1][0] = halves(fx_.path(QStringLiteral("k2.tpx")), kept, Green, Yellow);
        rows[2][0] = halves(fx_.path(QStringLiteral("k3.tpx")), QSize(50, 30), Grey, Black);
        rows[3][0] = rows[0][0];
        return ShowFixture::start(rows);
    }

private Q_SLOTS:
    void init() { programSettings().clear(); }
    void cleanup() {
        stopWindows();
        programSettings().clear();
    }

    void wheelDragAndCtrl0ChangeWhatIsDrawnAndStepsKeepTheRegion() {
        QVERIFY(start());
        const QImage whole = shot();
        QCOMPARE(whole.pixel(leftMiddle().toPoint()), Red);
        QCOMPARE(whole.pixel(rightMiddle()), Blue);

        // Eight notches at the left edge: a sixth of the picture, all of it red.
        wheel(leftMiddle(), 8);
        QVERIFY(cloudPane()->isZoomed());
        QCOMPARE(shot().pixel(rightMiddle()), Red);
        // Decode-ahead stretches no copies the pane will not draw.
        QVERIFY(cloudPane()->drawSizeAhead().isEmpty());

        // Each row shows the same region while the pictures' size agrees.
        QTest::keyClick(mainForm(), Qt::Key_Right);
        QCOMPARE(shownRow(), 2);
        QCOMPARE(shot().pixel(rightMiddle()), Green);
        // A picture of another size shows whole.
        QTest::keyClick(mainForm(), Qt::Key_Right);
        QVERIFY(!cloudPane()->isZoomed());
        QCOMPARE(shot().pixel(leftMiddle().toPoint()), Grey);
        QCOMPARE(shot().pixel(rightMiddle()), Black);
        // The kept size again: the region is back.
        QTest::keyClick(mainForm(), Qt::Key_Right);
        QCOMPARE(shownRow(), 4);
        QCOMPARE(shot().pixel(rightMiddle()), Red);

        // Dragging to the left brings in what lies to the right.
        const QPointF centre = QRectF(cloudPane()->rect()).center();
        mouse(QEvent::MouseButtonPress, centre);
        for (int step = 1; step <= 4; ++step)
            mouse(QEvent::MouseMove, centre - QPointF(step * cloudPane()->width(), 0));
        mouse(QEvent::MouseButtonRelease, centre - QPointF(4 * cloudPane()->width(), 0));
        QCOMPARE(shot().pixel(leftMiddle().toPoint()), Blue);

        // Ctrl+ + (not the speed's +) zooms further; Ctrl+0 shows the whole picture
        // exactly as a pane never zoomed.
        const double before = cloudPane()->zoomRegion().scaleFor(QSize(40, 30));
        QTest::keyClick(mainForm(), Qt::Key_Plus, Qt::ControlModifier);
        QVERIFY(cloudPane()->zoomRegion().scaleFor(QSize(40, 30)) > before);
        QVERIFY(child<QLabel>(mainForm(), "speedNote")->isHidden());
        QTest::keyClick(mainForm(), Qt::Key_0, Qt::ControlModifier);
        QVERIFY(!cloudPane()->isZoomed());
        QCOMPARE(shot(), whole);
        QCOMPARE(cloudPane()->drawSizeAhead(), cloudPane()->size());

        // A double-click on a zoomed pane shows it whole too; on a whole one it does nothing.
        wheel(centre, 3);
        QVERIFY(cloudPane()->isZoomed());
        mouse(QEvent::MouseButtonDblClick, centre);
        QVERIFY(!cloudPane()->isZoomed());
        QCOMPARE(shot(), whole);
    }
};

NUBIVU_TEST(TestPaneZoom)
#include "tst_panezoom.moc"
