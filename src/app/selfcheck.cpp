#include "app/selfcheck.h"

#include "app/applicationsetup.h"
#include "app/lessonwindows.h"
#include "core/installdirs.h"
#include "pictures/formatregistry.h"
#include "spi/plugin.h"
#include "spi/pluginlibraryloader.h"
#include "spi/pluginmanager.h"
#include "spi/wine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <cstdio>

namespace nubivu {

namespace {
void print(const char* label, const QString& folder, const QStringList& found) {
    std::printf("%s: %s (%s)\n", label, qPrintable(QDir::cleanPath(folder)),
                found.isEmpty() ? "nothing found" : qPrintable(found.join(QLatin1Char(' '))));
}
} // namespace

int runSelfCheck(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The program's name, which its cache folder (Wine's prefixes) goes by.
    setApplicationIdentity();
    const QString help = findHelpFolder();
    const QStringList pages =
        QDir(help).entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name);
    print("help", help, pages);

    // A manager made as the program makes its own.
    FormatRegistry formats;
    const PluginManager manager(formats, LessonWindows::pluginOptions());

    // Every folder searched, in the order of the search, with the plug-ins it gave.
    for (PluginFolder option :
         {PluginFolder::SusieFolder, PluginFolder::ProgramFolder, PluginFolder::CurrentFolder,
          PluginFolder::SystemFolder, PluginFolder::WindowsFolder}) {
        if (!manager.options().folders.contains(option)) continue;
        const QStringList folders = manager.optionFolders(option);
        if (option == PluginFolder::SusieFolder && folders.isEmpty()) {
            std::printf(
                "plug-ins: no Susie plug-in folder set (Plug-in/Path in %s)\n",
                qPrintable(
                    QSettings(QStringLiteral("Quorril"), QStringLiteral("Susie")).fileName()));
        }
        for (const QString& folder : folders) {
            QStringList loaded;
            for (int i = 0; i < manager.count(); ++i) {
                const QFileInfo file(manager.items(i)->fileName());
                if (QDir::cleanPath(file.absolutePath()) == QDir::cleanPath(folder))
                    loaded << file.fileName();
            }
            print("plug-ins", folder, loaded);
        }
    }

    // What each plug-in reads, so that a user can tell why a format does not open.
    for (int i = 0; i < manager.count(); ++i) {
        const Plugin& spi = *manager.items(i);
        std::printf("plug-in: %s [%s] %s\n", qPrintable(spi.fileName()),
                    qPrintable(spi.apiVersion()), qPrintable(spi.pluginInfo()));
        for (qsizetype f = 0; f < spi.extensions().size(); ++f)
            std::printf("  %s  %s\n", qPrintable(spi.extensions()[f]),
                        qPrintable(spi.descriptions().value(f)));
    }
    // Each Windows plug-in with its width, and whether the Wine of that width
    // runs here (or why not).
    QStringList files;
    for (int i = 0; i < manager.count(); ++i) files << manager.items(i)->fileName();
    for (const SkippedPlugin& skipped : manager.skippedPlugins()) files << skipped.fileName;
    Wine wines[2] = {Wine(32), Wine(64)};
    for (const QString& file : files) {
        QFile head(file);
        if (!head.open(QIODevice::ReadOnly) || !head.read(2).startsWith("MZ")) continue;
        QString why;
        const int bits = PluginLibraryLoader::windowsBits(file, &why);
        if (bits == 0) {
            std::printf("windows plug-in: %s: %s\n", qPrintable(file), qPrintable(why));
            continue;
        }
        Wine& wine = wines[bits == 32 ? 0 : 1];
        if (wine.runs(&why))
            std::printf("windows plug-in: %s: %d-bit, Wine runs (%s)\n", qPrintable(file), bits,
                        qPrintable(wine.program()));
        else
            std::printf("windows plug-in: %s: %d-bit, Wine does not run: %s\n", qPrintable(file),
                        bits, qPrintable(why));
    }
    for (const SkippedPlugin& skipped : manager.skippedPlugins()) {
        // Most messages name the file already.
        if (skipped.message.contains(skipped.fileName))
            std::printf("skipped: %s\n", qPrintable(skipped.message));
        else
            std::printf("skipped: %s: %s\n", qPrintable(skipped.fileName),
                        qPrintable(skipped.message));
    }
    std::fflush(stdout);
    return pages.contains(QStringLiteral("contents.html")) ? 0 : 1;
}

} // namespace nubivu
