// SIGTERM ends the program with status 0, a message box waiting for an
// answer or not.
#include "nubivucopy.h"
#include "testrunner.h"

#include <QTest>

using namespace nubivu::test;

class TestTermination : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void endsWithAMessageBoxOpen_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("waitMs"); // before the signal
        QTest::newRow("no box") << QStringList{} << 1500;
        // The list cannot be opened: its error waits in a message box.
        QTest::newRow("box at start") << QStringList{QStringLiteral("missing.NV2")} << 1500;
    }
    void endsWithAMessageBoxOpen() {
        QFETCH(QStringList, arguments);
        QFETCH(int, waitMs);
        RuntimeDir runtime;
        QTemporaryDir work;
        NubivuCopy copy(runtime.path());
        copy.setWorkingDirectory(work.path());
        copy.start(arguments);
        QVERIFY2(copy.waitFor(QStringLiteral("first copy, holding")), qPrintable(copy.log()));
        QTest::qWait(waitMs);
        QVERIFY(copy.running());
        copy.terminate();
        QVERIFY2(copy.waitForEnd(10000), qPrintable(copy.log()));
        QCOMPARE(copy.exitStatus(), QProcess::NormalExit);
        QCOMPARE(copy.exitCode(), 0);
        // Ended cleanly: the single-instance name is given back.
        QVERIFY(!QFileInfo::exists(RuntimeDir::socketPath()));
    }
};

NUBIVU_TEST(TestTermination)
#include "tst_termination.moc"
