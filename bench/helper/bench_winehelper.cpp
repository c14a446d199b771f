// What running a 64-bit Windows plug-in under Wine costs, against the same
// decoder built for Linux in the native helper, same bytes, same run
// (medians):
// - a 1920x1080 24-bit picture of the test format, from the load call to
//   the bitmap a pane draws, both helpers warm (the floor: the native one);
// - the first picture of a session under Wine: the plug-in found, Wine asked
//   whether it runs, the helper started, the picture decoded; cold (no Wine
//   server running, as after boot) and warm (the server still up);
// - a bare helper start under Wine (start, load, one text), cold and warm.
// Usage: bench_winehelper [rounds]
#include "pictures/formatregistry.h"
#include "spi/helperlibrary.h"
#include "spi/pluginbitmap.h"
#include "spi/pluginlibraryloader.h"
#include "spi/pluginmanager.h"
#include "spi/wine.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "../benchstats.h"

using namespace nubivu;

namespace {

using benchstats::median;
using benchstats::timed;

const QString kPlugins = QStringLiteral(NUBIVU_TEST_PLUGIN_DIR);
const QString kRuntime = QStringLiteral(NUBIVU_RUNTIME_DIR);

Wine wine64() { return Wine{64, std::nullopt, kRuntime + QStringLiteral("/nubivu-spihost64.exe")}; }

// One manager holding the plug-in in its helper; a new Wine, asked afresh.
std::unique_ptr<PluginManager> managerFor(FormatRegistry& formats, const QString& plugin) {
    PluginManagerOptions options;
    options.macBinary = false;
    options.libraries.thirdPartyInProcess = false;
    options.libraries.helperProgram = kRuntime + QStringLiteral("/nubivu-spihost");
    options.libraries.wine64 = wine64();
    auto spis = std::make_unique<PluginManager>(formats, options);
    spis->search(plugin);
    if (spis->count() != 1) std::fprintf(stderr, "%s did not load\n", qPrintable(plugin));
    return spis;
}

void decode(const PluginManager& spis, const QString& file) {
    PluginBitmap bitmap(&spis);
    bitmap.loadFile(file);
    if (bitmap.width() != 1920) std::fprintf(stderr, "decode failed\n");
}

// Ends the Wine server of the prefix, and the services with it: the next
// helper finds Wine cold.
void stopWine() {
    const HelperCommand command = wine64().helperCommand();
    QProcessEnvironment env;
    for (const std::string& e : wineEnvironment(command.winePrefix)) {
        const QString pair = QString::fromStdString(e);
        env.insert(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));
    }
    for (const char* step : {"-k", "-w"}) { // ended, and gone
        QProcess stop;
        stop.setProcessEnvironment(env);
        stop.start(command.wineServer, {QString::fromLatin1(step)});
        stop.waitForFinished(30000);
    }
}

QByteArray picture1080() {
    QByteArray b("NUBITEST");
    b.append(char(24)).append(char(0));
    b.append(char(1920 & 255)).append(char(1920 >> 8));
    b.append(char(1080 & 255)).append(char(1080 >> 8));
    b.append(char(7)).append(char(0));
    return b;
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(3, atoi(argv[1])) : 15;
    QString why;
    Wine probe = wine64();
    if (probe.program().isEmpty() || !probe.runs(&why)) {
        std::printf("64-bit Wine does not run here: %s\n", qPrintable(why));
        return 1;
    }
    QTemporaryDir dir;
    // Copies away from the program's folder: third-party plug-ins, in helpers.
    const QString native = dir.filePath(QStringLiteral("nubitest.spi"));
    const QString windows = dir.filePath(QStringLiteral("winnubi64.sph"));
    QFile::copy(kPlugins + QStringLiteral("/nubitest.spi"), native);
    QFile::copy(kPlugins + QStringLiteral("/winnubi64.sph"), windows);
    const QString file = dir.filePath(QStringLiteral("map.nbt"));
    {
        QFile out(file);
        out.open(QIODevice::WriteOnly);
        out.write(picture1080());
    }
    FormatRegistry formats;

    // Blocks of rounds, native and Wine by turns, each after a warming decode.
    std::vector<double> nativeMs, wineMs;
    for (int block = 0; block < 3; ++block) {
        for (const bool onWine : {false, true}) {
            const auto spis = managerFor(formats, onWine ? windows : native);
            decode(*spis, file);
            for (int r = 0; r < (rounds + 2) / 3; ++r)
                (onWine ? wineMs : nativeMs).push_back(timed([&] { decode(*spis, file); }));
        }
    }

    // First pictures and bare starts, cold and warm by turns.
    std::vector<double> firstCold, firstWarm, startCold, startWarm, asks, firstDecodes;
    const int starts = std::max(3, rounds / 3);
    for (int r = 0; r < starts; ++r) {
        for (const bool cold : {true, false}) {
            if (cold) stopWine();
            (cold ? firstCold : firstWarm).push_back(timed([&] {
                const auto spis = managerFor(formats, windows);
                decode(*spis, file);
            }));
            if (!cold) {
                // The parts of a warm first picture: asking whether Wine
                // runs, and the first decode of a fresh helper.
                asks.push_back(timed([] { wine64().runs(); }));
                const auto spis = managerFor(formats, windows);
                firstDecodes.push_back(timed([&] { decode(*spis, file); }));
            }
            if (cold) stopWine();
            (cold ? startCold : startWarm).push_back(timed([&] {
                const auto started = HelperLibrary::open(wine64().helperCommand(), windows);
                char text[256] = {};
                if (!started || started->GetPluginInfo(1, text, 255) <= 0)
                    std::fprintf(stderr, "helper start failed\n");
            }));
        }
    }

    const double a = median(nativeMs), b = median(wineMs);
    std::printf("1920x1080 24-bit picture, load call to drawable bitmap (median of %d)\n",
                int(nativeMs.size()));
    std::printf("  native helper      %8.2f ms\n  64-bit Wine helper %8.2f ms\n"
                "  ratio              %8.3f (target <= 1.3)\n",
                a, b, b / a);
    std::printf("first picture under Wine (find, ask, start, decode; median of %d)\n"
                "  cold               %8.2f ms (target < 2000)\n"
                "  warm               %8.2f ms (target < 100)\n"
                "    of which: asking whether Wine runs %.2f ms, the first decode %.2f ms\n",
                starts, median(firstCold), median(firstWarm), median(asks), median(firstDecodes));
    std::printf("helper start under Wine (start, load, one text)\n"
                "  cold               %8.2f ms\n  warm               %8.2f ms\n",
                median(startCold), median(startWarm));
    return 0;
}
