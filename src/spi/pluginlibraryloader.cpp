#include "spi/pluginlibraryloader.h"

#include "core/installdirs.h"
#include "spi/dlopenloader.h"
#include "spi/helperlibrary.h"
#include "spi/spimessages.h"
#include "spi/wine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QtEndian>

namespace nubivu {

namespace {

QByteArray headOf(const QString& path, qint64 size = 4) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.read(size);
}

bool isElf(const QString& path) {
    return headOf(path) == QByteArray("\x7f"
                                      "ELF",
                                      4);
}

// The folder holding path, links resolved.
QString canonicalFolder(const QString& path) {
    const QString folder = QFileInfo(path).absolutePath();
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(folder) : canonical;
}

} // namespace

bool PluginLibraryLoader::isShipped(const QString& path) {
    const QString folder = canonicalFolder(path);
    for (const QString& shipped :
         {QCoreApplication::applicationDirPath(), installedPluginFolder()}) {
        const QString canonical = QFileInfo(shipped).canonicalFilePath();
        if (!canonical.isEmpty() && canonical == folder) return true;
    }
    return false;
}

PluginLibraryLoader::PluginLibraryLoader(PluginLibrarySettings settings,
                                         std::function<void(const QString&)> onSetAside)
    : settings_(std::move(settings)), onSetAside_(std::move(onSetAside)) {}

bool PluginLibraryLoader::thirdPartyInProcess() const {
    if (settings_.thirdPartyInProcess) return *settings_.thirdPartyInProcess;
    const QSettings settings(QStringLiteral("Quorril"), QStringLiteral("Susie"));
    return settings.value(QStringLiteral("Plug-in/InProcess"), false).toBool();
}

QString PluginLibraryLoader::helperProgram() const {
    if (!settings_.helperProgram.isEmpty()) return settings_.helperProgram;
    const QString helper = findHelperProgram(QStringLiteral("nubivu-spihost"));
    return QFileInfo(helper).isExecutable() ? helper : QString();
}

int PluginLibraryLoader::windowsBits(const QString& path, QString* why) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (why) *why = QString::fromUtf8(msg::SpiSkipWindowsNoHeader);
        return 0;
    }
    return windowsBits(file, why);
}

int PluginLibraryLoader::windowsBits(QIODevice& file, QString* why) {
    QByteArray pe;
    // The DOS header names where the PE header starts (at 0x3C).
    const QByteArray dos = file.read(64);
    if (dos.size() == 64 && dos.startsWith("MZ")) {
        const quint32 at = qFromLittleEndian<quint32>(dos.constData() + 0x3C);
        if (file.seek(at)) pe = file.read(6);
    }
    if (pe.size() < 6 || !pe.startsWith(QByteArray("PE\0\0", 4))) {
        if (why) *why = QString::fromUtf8(msg::SpiSkipWindowsNoHeader);
        return 0;
    }
    const quint16 machine = qFromLittleEndian<quint16>(pe.constData() + 4);
    if (machine == 0x014C) return 32;
    if (machine == 0x8664) return 64;
    if (why)
        *why = QString::fromUtf8(msg::SpiSkipWindowsMachine)
                   .arg(QStringLiteral("%1").arg(machine, 4, 16, QLatin1Char('0')).toUpper());
    return 0;
}

PluginLibraryLoader::Place PluginLibraryLoader::placeOf(const QString& path) const {
    if (headOf(path).startsWith("MZ")) return Place::WineHelper;
    if (!isElf(path) || isShipped(path) || thirdPartyInProcess()) return Place::InProcess;
    return Place::Helper;
}

std::unique_ptr<PluginLibrary> PluginLibraryLoader::load(const QString& path) {
    lastError_.clear();
    if (path.isEmpty()) return nullptr;
    const Place place = placeOf(path);
    const HelperPolicy policy{settings_.helperLimits, onSetAside_};
    if (place == Place::WineHelper) {
        const int bits = windowsBits(path, &lastError_);
        if (bits == 0) return nullptr;
        Wine& wine = bits == 32 ? settings_.wine32 : settings_.wine64;
        const HelperCommand command = wine.helperCommand();
        if (command.program.isEmpty()) {
            lastError_ = QString::fromUtf8(msg::SpiWineMissing).arg(bits);
            return nullptr;
        }
        if (command.windowsHelper.isEmpty()) {
            lastError_ =
                QString::fromUtf8(msg::SpiWindowsHelperMissing).arg(wine.windowsHelperName());
            return nullptr;
        }
        QString why;
        if (!wine.runs(&why)) {
            lastError_ = QString::fromUtf8(msg::SpiWineDoesNotRun).arg(why);
            return nullptr;
        }
        // The helper that answered the question runs this plug-in.
        return HelperLibrary::open(command, wine.takeAnsweredHelper(), path, policy, &lastError_);
    }
    if (place == Place::Helper) {
        const QString program = helperProgram();
        // A copy of the program without its helper still shows pictures.
        if (!program.isEmpty())
            return HelperLibrary::open(HelperCommand{program, {}, {}, {}}, path, policy,
                                       &lastError_);
        qWarning("nubivu: the plug-in helper is missing; %s runs in process", qPrintable(path));
    }
    DlopenLoader system;
    std::unique_ptr<PluginLibrary> library = system.load(path);
    lastError_ = system.lastError();
    return library;
}

} // namespace nubivu
