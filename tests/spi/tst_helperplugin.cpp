#include "fakeprompter.h"
#include "pictures/bitmap.h"
#include "pictures/formatregistry.h"
#include "pictures/graphicerrors.h"
#include "pictures/picture.h"
#include "spi/helperlibrary.h"
#include "spi/pluginbitmap.h"
#include "spi/plugingraphic.h"
#include "spi/pluginlibraryloader.h"
#include "spi/pluginmanager.h"
#include "spi/wine.h"
#include "spitestsupport.h"
#include "testrunner.h"
#include "ui/picturepane.h"
#include "ui/skippedpluginsreport.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

using namespace nubivu;
using namespace nubivu::test;

namespace {

// Checks every pixel of a decoded 24-bit picture against the test format's rule.
void verify24(const QImage& image, int width, int height, int seed) {
    const NubiHeader h{24, 0, unsigned(width), unsigned(height), unsigned(seed), 0};
    QCOMPARE(image.size(), QSize(width, height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) != nubiPixel(&h, unsigned(x), unsigned(y)))
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2").arg(x).arg(y)));
}

QImage paneImage(PicturePane& pane) {
    auto* bitmap = dynamic_cast<Bitmap*>(pane.picture().graphic());
    return bitmap ? bitmap->image() : QImage();
}

HelperLibrary& helperOf(Plugin& spi) {
    auto* library = dynamic_cast<HelperLibrary*>(&spi.library());
    if (!library) qFatal("the plug-in runs in process");
    return *library;
}

// The misbehaving test plug-in run by the native helper (bits 0) or, built
// for Windows, by the helper of its width under Wine.
QString wildPlugin(int bits) {
    if (bits == 32) return QStringLiteral("winnubi");
    if (bits == 64) return QStringLiteral("winnubi64.sph");
    return QStringLiteral("nubitest_wild");
}

// The machine's Wine of a width with the helper of the build tree, asked once
// whether it runs. Its prefix is kept in the cache folder, as the program
// keeps its own, but apart from the program's: the tests end its server.
Wine& testWine(int bits) {
    const auto make = [](int b) {
        return Wine{b, std::nullopt,
                    QStringLiteral(NUBIVU_RUNTIME_DIR "/nubivu-spihost%1.exe").arg(b),
                    QStandardPaths::writableLocation(QStandardPaths::CacheLocation) +
                        QStringLiteral("/tests-wine-%1").arg(b)};
    };
    static Wine wines[2] = {make(32), make(64)};
    return wines[bits == 32 ? 0 : 1];
}

// Why the plug-in of a width cannot run here; empty when it can.
QString whyNotHere(int bits) {
    if (bits == 0) return {};
#ifndef NUBIVU_HAVE_WINDOWS32_TEST_PLUGIN
    if (bits == 32)
        return QStringLiteral("no mingw-w64 i686 compiler, so no 32-bit Windows test plug-in");
#endif
#ifndef NUBIVU_HAVE_WINDOWS64_TEST_PLUGIN
    if (bits == 64)
        return QStringLiteral("no mingw-w64 x86_64 compiler, so no 64-bit Windows test plug-in");
#endif
    Wine& wine = testWine(bits);
    if (wine.program().isEmpty())
        return QStringLiteral("Wine for %1-bit Windows programs is not installed").arg(bits);
    QString why;
    if (!wine.runs(&why))
        return QStringLiteral("Wine for %1-bit Windows programs does not run here: %2")
            .arg(bits)
            .arg(why);
    return {};
}

} // namespace

#define SKIP_WHERE_IT_CANNOT_RUN(bits)                                                             \
    do {                                                                                           \
        const QString why = whyNotHere(bits);                                                      \
        if (!why.isEmpty()) QSKIP(qPrintable(why));                                                \
    } while (false)

class TestHelperPlugin : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    FormatRegistry formats_;
    // What the reports of plug-ins set aside go to, as the main window's do;
    // the window goes first, and its queued reports with it.
    FakePrompter prompter_;
    QWidget reportWindow_;

    QString picture(const QString& name, const QByteArray& bytes) {
        return writeFile(dir_.filePath(name), bytes);
    }

    // Third-party plug-ins in our own helper, with a short limit for the hanging plug-in.
    static PluginLibrarySettings inHelper() {
        PluginLibrarySettings settings;
        settings.thirdPartyInProcess = false;
        settings.helperProgram = QStringLiteral(NUBIVU_RUNTIME_DIR "/nubivu-spihost");
        settings.helperLimits.pictureMs = 400;
        settings.wine32 = testWine(32);
        settings.wine64 = testWine(64);
        return settings;
    }

    // A manager with a private copy of the misbehaving test plug-in, run in
    // the helper (bits: see wildPlugin), whose set-aside plug-ins are named
    // as the program names them.
    std::unique_ptr<PluginManager> manager(int bits = 0) {
        PluginManagerOptions options;
        options.macBinary = false;
        options.libraries = inHelper();
        auto spis = std::make_unique<PluginManager>(formats_, options);
        reportSetAsidePlugins(*spis, reportWindow_, prompter_);
        spis->search(copyPlugin(wildPlugin(bits), dir_.path()));
        if (spis->count() != 1) qFatal("the test plug-in did not load");
        return spis;
    }

    // Loads the file into a pane as the slide show does; true when it shows a picture.
    bool loadIntoPane(PicturePane& pane, const QString& file) {
        try {
            formats_.loadPicture(pane.picture(), file);
            return true;
        } catch (const EInvalidGraphic& e) {
            if (e.message() != QStringLiteral("Susie Plugins could not decode"))
                qFatal("unexpected message");
            pane.picture().clear();
            return false;
        }
    }

private Q_SLOTS:
    void init() { prompter_ = FakePrompter(); }

    void placeByOrigin() {
        const QString copy = copyPlugin(QStringLiteral("nubitest"), dir_.path());
        const PluginLibraryLoader loader(inHelper());
        QCOMPARE(loader.placeOf(copy), PluginLibraryLoader::Place::Helper);
        QVERIFY(!PluginLibraryLoader::isShipped(copy));
        QVERIFY(PluginLibraryLoader::isShipped(QCoreApplication::applicationDirPath() +
                                               QStringLiteral("/ifpng.spi")));
        PluginLibrarySettings chosen = inHelper();
        chosen.thirdPartyInProcess = true; // the user's choice
        QCOMPARE(PluginLibraryLoader(chosen).placeOf(copy), PluginLibraryLoader::Place::InProcess);
        // A Windows library goes to Wine's helper of its width; anything else
        // that is no shared object is refused by the system loader as before.
        QCOMPARE(loader.placeOf(picture(QStringLiteral("win.spi"), "MZ\x90")),
                 PluginLibraryLoader::Place::WineHelper);
        for (const auto& [machine, bits] : {std::pair{0x014C, 32}, {0x8664, 64}, {0xAA64, 0}}) {
            const QString file =
                picture(QStringLiteral("pe.sph"), windowsLibraryHead(quint16(machine)));
            QCOMPARE(PluginLibraryLoader::windowsBits(file), bits);
        }
        QCOMPARE(PluginLibraryLoader::windowsBits(picture(QStringLiteral("win.spi"), "MZ\x90")), 0);
        QCOMPARE(loader.placeOf(picture(QStringLiteral("junk.spi"), "junk")),
                 PluginLibraryLoader::Place::InProcess);
    }

    // The wrapper reads the same description and decodes the same pixels,
    // from a file and from memory, while the plug-in's code stays out of this process.
    void decodesOutOfProcess() {
        const auto spis = manager();
        Plugin& spi = *spis->items(0);
        QCOMPARE(spi.classType().name, "ImportPlugin");
        QCOMPARE(spi.pluginInfo(), QStringLiteral("Nubivu test plug-in"));
        QCOMPARE(spi.extensions(), QStringList{QStringLiteral("*.nbt")});
        QCOMPARE(spi.fileName(),
                 QFileInfo(dir_.filePath(QStringLiteral("nubitest_wild.spi"))).canonicalFilePath());
        QVERIFY(!isLoaded(spi.fileName()));
        QVERIFY(helperOf(spi).helperPid() > 0);

        const QByteArray bytes = nubiPicture(24, 13, 5, 3);
        PicturePane pane;
        QVERIFY(loadIntoPane(pane, picture(QStringLiteral("a.nbt"), bytes)));
        verify24(paneImage(pane), 13, 5, 3);

        // From memory, more than the channel holds at once: the helper reads while we send.
        QBuffer buffer;
        buffer.setData(bytes + QByteArray(4 << 20, 'x'));
        buffer.open(QIODevice::ReadOnly);
        PluginGraphic graphic(spis.get());
        graphic.loadFromStreamWithName(buffer, QStringLiteral("m.nbt"));
        verify24(graphic.toBitmap(Bitmap::staticClass())->image(), 13, 5, 3);

        // GetPictureInfo's attached text comes back as a handle of ours.
        SpiPictureInfo info{};
        const QByteArray name = QFile::encodeName(dir_.filePath(QStringLiteral("a.nbt")));
        auto& in = static_cast<ImportPlugin&>(spi);
        QCOMPARE(in.GetPictureInfo(name.constData(), 0, SPI_SOURCE_FILE, &info), 0);
        QCOMPARE(info.width, 13);
        const HLOCAL text = info.text_info;
        QCOMPARE(QByteArray(static_cast<const char*>(LocalLock(text))), QByteArray("made up"));
        LocalUnlock(text);
        QCOMPARE(LocalFree(text), nullptr);
        QCOMPARE(helperOf(spi).failures(), 0);
    }

    // Crashes, hangs and lies end in the designed failure; the next picture loads.
    // The same for the Windows plug-ins under Wine (bits 32, 64), whose
    // printing would land in the helper's answers if it reached the channel.
    void misbehaviourFailsLikeThePlugin_data() {
        QTest::addColumn<int>("bits");
        QTest::addColumn<int>("act");
        QTest::addColumn<int>("failures"); // counted against the plug-in
        const struct {
            const char* name;
            int act, failures;
            bool windowsToo;
        } rows[] = {
            {"crash in GetPicture", NUBI_WILD_CRASH, 1, true},
            {"hang in GetPicture", NUBI_WILD_HANG, 1, true},
            {"quiet exit", NUBI_WILD_EXIT, 1, true},
            {"crash in IsSupported", NUBI_WILD_PROBE_CRASH, 1, true},
            {"pixel handle too short", NUBI_LIE_SHORT_BITS, 0, true},
            {"handle not from LocalAlloc", NUBI_LIE_FOREIGN_HANDLE, 0, false},
            {"prints on standard output", NUBI_WILD_CHATTY, -1, true}, // decodes
        // The helper's address-space ceiling refuses the claim. AddressSanitizer
        // reserves terabytes for itself, so a sanitized helper has none.
#ifndef NUBIVU_UNDER_ASAN
            {"asks for 8 GiB", NUBI_WILD_GREEDY, 1, false},
#endif
        };
        for (int bits : {0, 64, 32})
            for (const auto& row : rows)
                if (bits == 0 || row.windowsToo)
                    QTest::addRow("%s%s",
                                  bits == 0    ? ""
                                  : bits == 32 ? "32-bit Windows: "
                                               : "64-bit Windows: ",
                                  row.name)
                        << bits << row.act << row.failures;
    }
    void misbehaviourFailsLikeThePlugin() {
        QFETCH(int, bits);
        QFETCH(int, act);
        QFETCH(int, failures);
        SKIP_WHERE_IT_CANNOT_RUN(bits);
        FakePrompter& prompter = prompter_;
        const auto spis = manager(bits);
        HelperLibrary& helper = helperOf(*spis->items(0));
        const pid_t first = helper.helperPid();
        PicturePane pane;
        QVERIFY(
            loadIntoPane(pane, picture(QStringLiteral("before.nbt"), nubiPicture(24, 4, 4, 1))));
        const bool shown =
            loadIntoPane(pane, picture(QStringLiteral("wild.nbt"), nubiPicture(24, 6, 3, 2, act)));
        QCOMPARE(shown, failures < 0);
        if (!shown)
            QVERIFY(pane.picture().graphic() == nullptr || pane.picture().graphic()->empty());
        QCOMPARE(helper.failures(), std::max(failures, 0));
        QVERIFY(loadIntoPane(pane, picture(QStringLiteral("after.nbt"), nubiPicture(24, 5, 2, 7))));
        verify24(paneImage(pane), 5, 2, 7);
        QCOMPARE(helper.helperPid() != first, failures > 0); // started afresh after a failure
        QCoreApplication::processEvents();
        QVERIFY(prompter.asked.empty());
    }

    void setAsideAfterThreeFailures_data() {
        QTest::addColumn<int>("bits");
        QTest::newRow("native") << 0;
        QTest::newRow("64-bit Windows") << 64;
        QTest::newRow("32-bit Windows") << 32;
    }
    void setAsideAfterThreeFailures() {
        QFETCH(int, bits);
        SKIP_WHERE_IT_CANNOT_RUN(bits);
        FakePrompter& prompter = prompter_;
        const auto spis = manager(bits);
        HelperLibrary& helper = helperOf(*spis->items(0));
        PicturePane pane;
        const QString crash =
            picture(QStringLiteral("crash.nbt"), nubiPicture(24, 3, 3, 0, NUBI_WILD_CRASH));
        const QString good = picture(QStringLiteral("good.nbt"), nubiPicture(24, 3, 3));
        for (int i = 0; i < 2; ++i) {
            QVERIFY(!loadIntoPane(pane, crash));
            QVERIFY(loadIntoPane(pane, good));
        }
        QCoreApplication::processEvents();
        QVERIFY(prompter.asked.empty());
        QVERIFY(!loadIntoPane(pane, crash));
        QVERIFY(helper.setAside());
        QTRY_COMPARE(prompter.asked.size(), size_t(1)); // named from the event loop
        QCOMPARE(prompter.asked[0].text,
                 QStringLiteral("次のSusie "
                                "Pluginは異常終了または応答なしが3回あったので、このセッションでは"
                                "もう使いません:\n\n") +
                     spis->items(0)->fileName());
        QCOMPARE(helper.helperPid(), -1);
        // Asked no more: its pictures fail at once, and it is named only once.
        QVERIFY(!loadIntoPane(pane, good));
        QVERIFY(!loadIntoPane(pane, crash));
        QCoreApplication::processEvents();
        QCOMPARE(prompter.asked.size(), size_t(1));
        QCOMPARE(helper.failures(), 3);
    }

    void progressAndCancelThroughTheHelper() {
        const auto spis = manager();
        QList<int> percents;
        bool cancel = false;
        PluginGraphic graphic(spis.get(), [&](Graphic*, ProgressStage stage, quint8 percent, bool,
                                              const QRect&, const QString&) {
            if (stage != ProgressStage::Running || percent < 2) return;
            percents.append(percent);
            if (cancel && percent > 40) throw EAbort(QString());
        });
        const QString file = picture(QStringLiteral("p.nbt"), nubiPicture(24, 4, 10));
        graphic.loadFile(file);
        QCOMPARE(percents.first(), 2);
        QCOMPARE(percents.last(), 99);
        QCOMPARE(percents.size(), 11); // one for each row, and the end

        percents.clear();
        cancel = true;
        try {
            graphic.loadFile(file);
            QFAIL("decoded in spite of the cancel");
        } catch (const EInvalidGraphic&) {
        }
        QCOMPARE(percents.last(), 41); // row 4 of 10: the first report beyond 40 asks it to stop
        QCOMPARE(helperOf(*spis->items(0)).failures(), 0); // a plug-in's own answer, not a failure
    }

    // The Windows test plug-ins through Wine: their CP932 texts, pictures
    // from a file (its name as a Wine path, through memory where CP932
    // cannot spell it) and from memory, a crash that only the helper feels.
    void windowsPluginThroughWine_data() {
        QTest::addColumn<int>("bits");
        QTest::newRow("64-bit") << 64;
        QTest::newRow("32-bit") << 32;
    }
    void windowsPluginThroughWine() {
        QFETCH(int, bits);
        SKIP_WHERE_IT_CANNOT_RUN(bits);
        QDir(dir_.path()).mkpath(QStringLiteral("天気"));
        QDir(dir_.path()).mkpath(QStringLiteral("pluie é"));
        PluginManagerOptions options;
        options.macBinary = false;
        options.libraries = inHelper();
        options.skipFaultyLibraries = true;
        PluginManager spis(formats_, options);
        spis.search(copyPlugin(wildPlugin(bits), dir_.filePath(QStringLiteral("天気"))));
        QVERIFY2(spis.count() == 1, spis.skippedPlugins().empty()
                                        ? "not loaded"
                                        : qPrintable(spis.skippedPlugins()[0].message));
        Plugin& spi = *spis.items(0);
        QCOMPARE(spi.classType().name, "ImportPlugin");
        QCOMPARE(spi.pluginInfo(), QStringLiteral("なびゅ試験プラグイン"));
        QCOMPARE(spi.descriptions(), QStringList{QStringLiteral("テスト画像")});
        QCOMPARE(PluginLibraryLoader::windowsBits(spi.fileName()), bits);

        PicturePane pane;
        for (const char* folder : {"天気", "pluie é"}) {
            const QString file = picture(QString::fromUtf8(folder) + QStringLiteral("/w.nbt"),
                                         nubiPicture(24, 7, 3, 5));
            QVERIFY2(loadIntoPane(pane, file), folder);
            verify24(paneImage(pane), 7, 3, 5);
            SpiPictureInfo info{};
            const QByteArray name = QFile::encodeName(file);
            QCOMPARE(static_cast<ImportPlugin&>(spi).GetPictureInfo(name.constData(), 0,
                                                                    SPI_SOURCE_FILE, &info),
                     0);
            QCOMPARE(info.width, 7);
            QCOMPARE(info.color_depth, 24);
            const HLOCAL text = info.text_info;
            const QByteArray seen(static_cast<const char*>(LocalLock(text)));
            LocalUnlock(text);
            LocalFree(text);
            // What the plug-in was handed: a Wine path in CP932, or the bytes.
            if (QByteArray(folder) == "pluie é")
                QCOMPARE(seen, QByteArray("memory"));
            else
                QVERIFY2(seen.startsWith("Z:\\") && seen.endsWith("\\w.nbt"), seen.constData());
        }
        // From memory, more than the channel holds at once, with rows that
        // are no multiple of four bytes.
        QBuffer buffer;
        buffer.setData(nubiPicture(24, 301, 37, 9) + QByteArray(4 << 20, 'x'));
        buffer.open(QIODevice::ReadOnly);
        PluginGraphic graphic(&spis);
        graphic.loadFromStreamWithName(buffer, QStringLiteral("m.nbt"));
        verify24(graphic.toBitmap(Bitmap::staticClass())->image(), 301, 37, 9);

        QVERIFY(!loadIntoPane(
            pane, picture(QStringLiteral("c.nbt"), nubiPicture(24, 2, 2, 0, NUBI_WILD_CRASH))));
        QVERIFY(loadIntoPane(pane, picture(QStringLiteral("d.nbt"), nubiPicture(24, 2, 2))));
        QCOMPARE(helperOf(spi).failures(), 1);
    }

    // The Windows helper answers on the channel it was started with, though
    // the C library's standard output is pointed away from it (the next file
    // the helper opened used to take over the channel's handle), and a
    // plug-in's printing leaves the answers whole. Where 64-bit Wine is
    // installed it must run: this does not skip because Wine seems broken.
    void windowsHelperAnswersOnItsChannel() {
#ifndef NUBIVU_HAVE_WINDOWS64_TEST_PLUGIN
        QSKIP("no mingw-w64 x86_64 compiler, so no 64-bit Windows test plug-in");
#else
        const Wine& wine = testWine(64);
        if (wine.program().isEmpty()) QSKIP("Wine for 64-bit Windows programs is not installed");
        QVERIFY(wine.prepare());
        std::unique_ptr<HelperProcess> process = HelperProcess::start(wine.helperCommand());
        QVERIFY(process);
        QString why;
        const auto library = HelperLibrary::open(
            std::move(process), pluginPath(QStringLiteral("winnubi64.sph")), {}, &why);
        QVERIFY2(library, qPrintable(why));
        const QByteArray chatty = nubiPicture(24, 6, 3, 2, NUBI_WILD_CHATTY);
        HLOCAL info = nullptr;
        HLOCAL bits = nullptr;
        QCOMPARE(library->GetPicture(chatty.constData(), chatty.size(), SPI_SOURCE_MEMORY, &info,
                                     &bits, nullptr, 0),
                 0);
        QCOMPARE(LocalSize(bits), size_t(20 * 3)); // rows of 18 bytes padded to 20
        LocalFree(info);
        LocalFree(bits);
        QCOMPARE(library->failures(), 0);
#endif
    }

    // Wine's server and services, which outlive the helper that needed them,
    // hold nothing of the program's: a reader of the helper's error output
    // sees its end once the helper is gone, also when that helper was the
    // first of a cold server.
    void wineKeepsNoPipeOpen() {
        SKIP_WHERE_IT_CANNOT_RUN(64);
        const HelperCommand command = testWine(64).helperCommand();
        QProcess stop;
        QProcessEnvironment env;
        for (const std::string& e : wineEnvironment(command.winePrefix)) {
            const QString pair = QString::fromStdString(e);
            env.insert(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));
        }
        stop.setProcessEnvironment(env);
        // Ended, and gone: a server on its way out still answers.
        for (const char* step : {"-k", "-w"}) {
            stop.start(command.wineServer, {QString::fromLatin1(step)});
            QVERIFY(stop.waitForFinished(30000));
        }

        int errors[2];
        QVERIFY(::pipe2(errors, O_CLOEXEC) == 0);
        std::unique_ptr<HelperProcess> process = HelperProcess::start(command, errors[1]);
        ::close(errors[1]);
        QVERIFY(process);
        QString why;
        QVERIFY2(HelperLibrary::open(std::move(process),
                                     pluginPath(QStringLiteral("winnubi64.sph")), {}, &why),
                 qPrintable(why));
        // The library and its helper are gone by now.
        QElapsedTimer clock;
        clock.start();
        char buffer[256];
        ssize_t n = 1;
        while (n != 0 && clock.elapsed() < 20000) {
            pollfd fd{errors[0], POLLIN, 0};
            if (::poll(&fd, 1, 500) > 0) n = ::read(errors[0], buffer, sizeof buffer);
        }
        ::close(errors[0]);
        QCOMPARE(n, ssize_t(0));
    }

    // A helper that is killed from outside while idle counts as one failure
    // of the call that finds it gone; the call after that works.
    void killedHelperRestarts() {
        const auto spis = manager();
        HelperLibrary& helper = helperOf(*spis->items(0));
        ::kill(helper.helperPid(), SIGKILL);
        PicturePane pane;
        const QString good = picture(QStringLiteral("k.nbt"), nubiPicture(24, 2, 2));
        QVERIFY(!loadIntoPane(pane, good));
        QVERIFY(loadIntoPane(pane, good));
        QCOMPARE(helper.failures(), 1);
    }
};

NUBIVU_TEST(TestHelperPlugin)
#include "tst_helperplugin.moc"
