#include "spi/wine.h"

#include "core/installdirs.h"
#include "spi/helperlibrary.h"
#include "spi/helperprotocol.h"
#include "spi/spimessages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace nubivu {

namespace {

// How long the first answer of a helper may take, a cold Wine included.
constexpr int kFirstAnswerMs = 60000;

// Makes the prefix once, under a lock next to it, so that the program and
// its background preparation never make the same prefix at once: the server
// and the first Windows program (wineboot, which starts Wine's services)
// with nothing of ours open, then Wine's services that are no use to a
// plug-in set to start on demand, which takes a cold start from about 2.6 s
// to about 1 s. The marker beside .update-timestamp says it is done.
// Wine takes the ANSI code page (932) and the spelling of Unix file names
// (UTF-8) from the locale, so ja_JP.UTF-8 is made for it where the system
// has none. Arguments: prefix, loader, server, background (1: return at
// once), the folder for the locale.
constexpr const char* kPrepareScript = R"sh(
prefix=$1 loader=$2 server=$3 locales=$5
make() {
  mkdir -p "$prefix" || return 1
  exec 9>"$prefix.lock" && flock 9 || return 1
  marker="$prefix/.nubivu-services-on-demand"
  [ -f "$marker" ] && return 0
  if [ "$(locale charmap 2>/dev/null)" != UTF-8 ]; then
    mkdir -p "$locales" && localedef -i ja_JP -f UTF-8 "$locales/ja_JP.UTF-8" 9>&- &&
      export LOCPATH="$locales"
  fi
  "$server" -p60 9>&-
  "$loader" wineboot --init 9>&- || return 1
  reg="$prefix/drive_c/nubivu-services.reg"
  {
    printf 'REGEDIT4\r\n\r\n'
    for s in Eventlog MountMgr NDIS nsiproxy PlugPlay; do
      printf '[HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\Services\\%s]\r\n' "$s"
      printf '"Start"=dword:00000003\r\n\r\n'
    done
  } >"$reg" || return 1
  "$loader" reg import 'C:\nubivu-services.reg' 9>&- || return 1
  rm -f "$reg"
  : >"$marker"
}
if [ "$4" = 1 ]; then make & exit 0; fi
make
)sh";

std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> p;
    for (std::string& s : strings) p.push_back(s.data());
    p.push_back(nullptr);
    return p;
}

// Runs program with args in Wine's environment of prefix, its standard
// handles on /dev/null, and waits for it; true when it ended with 0.
bool runQuietly(std::vector<std::string> args, const QString& prefix) {
    std::vector<std::string> env = wineEnvironment(prefix);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (int fd = 0; fd < 3; ++fd)
        posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY,
                                         0);
    pid_t pid = -1;
    std::vector<char*> argv = pointers(args);
    std::vector<char*> envp = pointers(env);
    const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (failed) return false;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Where the locale Wine runs in is made when the system has none, beside
// the prefixes.
QString localeFolder(const QString& prefix) {
    return QFileInfo(prefix).absolutePath() + QStringLiteral("/locale");
}

bool runPrepareScript(const Wine& wine, bool background) {
    const QString prefix = wine.prefix();
    return runQuietly({"/bin/sh", "-c", kPrepareScript, "sh",
                       QFile::encodeName(prefix).toStdString(),
                       QFile::encodeName(wine.program()).toStdString(),
                       QFile::encodeName(wine.server()).toStdString(), background ? "1" : "0",
                       QFile::encodeName(localeFolder(prefix)).toStdString()},
                      prefix);
}

// Whether a Wine server answers on a socket of the prefix. Wine keeps it in
// a folder named after the prefix's device and inode, under /tmp/.wine-UID,
// or (Debian) under a folder whose name the prefix's file "wineserver" holds.
bool serverRuns(const QString& prefix) {
    struct stat st {};
    if (::stat(QFile::encodeName(prefix).constData(), &st) != 0) return false;
    char server[64];
    std::snprintf(server, sizeof server, "server-%llx-%llx",
                  static_cast<unsigned long long>(st.st_dev),
                  static_cast<unsigned long long>(st.st_ino));
    QStringList folders{QStringLiteral("/tmp/.wine-%1").arg(getuid())};
    QFile named(prefix + QStringLiteral("/wineserver"));
    if (named.open(QIODevice::ReadOnly)) {
        const QString name = QString::fromLocal8Bit(named.readAll()).trimmed();
        if (!name.isEmpty() && !name.contains(QLatin1Char('/'))) {
            folders << QDir::tempPath() + QLatin1Char('/') + name << QStringLiteral("/tmp/") + name;
        }
    }
    for (const QString& folder : folders) {
        const QByteArray path = QFile::encodeName(folder) + '/' + server + "/socket";
        sockaddr_un address{};
        if (size_t(path.size()) >= sizeof address.sun_path) continue;
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return false;
        const bool answers =
            ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        ::close(fd);
        if (answers) return true;
    }
    return false;
}

} // namespace

std::vector<std::string> wineEnvironment(const QString& prefix) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string_view v(*e);
        if (v.starts_with("WINEPREFIX=") || v.starts_with("WINEDLLOVERRIDES=") ||
            v.starts_with("WINEDEBUG=") || v.starts_with("LC_ALL=") || v.starts_with("LANG=") ||
            v.starts_with("DISPLAY=") || v.starts_with("WAYLAND_DISPLAY=") ||
            v.starts_with("LOCPATH="))
            continue;
        env.emplace_back(v);
    }
    env.push_back("WINEPREFIX=" + QFile::encodeName(prefix).toStdString());
    env.push_back("WINEDLLOVERRIDES=mscoree,mshtml=;winedbg.exe,winemenubuilder.exe=d");
    env.push_back("WINEDEBUG=-all");
    env.push_back("LANG=ja_JP.UTF-8");
    env.push_back("LC_ALL=ja_JP.UTF-8");
    const QString locales = localeFolder(prefix);
    if (QFileInfo::exists(locales + QStringLiteral("/ja_JP.UTF-8")))
        env.push_back("LOCPATH=" + QFile::encodeName(locales).toStdString());
    return env;
}

void startWineServer(const HelperCommand& command) {
    if (!command.windows() || serverRuns(command.winePrefix)) return;
    const std::string loader = QFile::encodeName(command.program).toStdString();
    if (!command.wineServer.isEmpty())
        runQuietly({QFile::encodeName(command.wineServer).toStdString(), "-p60"},
                   command.winePrefix);
    // The first Windows program of a server starts Wine's services: the
    // helper itself, which ends at once without its arguments.
    runQuietly({loader, QFile::encodeName(command.windowsHelper).toStdString()},
               command.winePrefix);
}

QString Wine::program() const {
    if (program_) return *program_;
    if (bits_ == 32) return QStandardPaths::findExecutable(QStringLiteral("wine"));
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("wine64"));
    if (!onPath.isEmpty()) return onPath;
    for (const char* installed : {"/usr/lib/wine/wine64", "/usr/lib/x86_64-linux-gnu/wine/wine64",
                                  "/usr/local/lib/wine/wine64"})
        if (QFileInfo(QString::fromLatin1(installed)).isExecutable())
            return QString::fromLatin1(installed);
    return {};
}

QString Wine::server() const {
    const QString loader = program();
    if (!loader.isEmpty()) {
        const QString beside = QFileInfo(QFileInfo(loader).canonicalFilePath()).absolutePath() +
                               QStringLiteral("/wineserver");
        if (QFileInfo(beside).isExecutable()) return beside;
    }
    return QStandardPaths::findExecutable(QStringLiteral("wineserver"));
}

QString Wine::windowsHelperName() const {
    return QStringLiteral("nubivu-spihost%1.exe").arg(bits_);
}

QString Wine::windowsHelper() const {
    if (windowsHelper_) return *windowsHelper_;
    return findHelperProgram(windowsHelperName());
}

QString Wine::prefix() const {
    if (prefix_) return *prefix_;
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) +
           QStringLiteral("/wine-%1").arg(bits_);
}

HelperCommand Wine::helperCommand() const {
    return HelperCommand{program(), windowsHelper(), prefix(), server()};
}

bool Wine::prepare() const {
    if (program().isEmpty()) return false;
    // Made once: the marker is written last.
    if (QFileInfo::exists(prefix() + QStringLiteral("/.nubivu-services-on-demand"))) return true;
    return runPrepareScript(*this, false);
}

namespace {

// Starts the helper and asks it a question it answers without a plug-in;
// the helper when it answered. errors: where its error output goes.
std::unique_ptr<HelperProcess> answeringHelper(const HelperCommand& command, int errors,
                                               bool* timedOut) {
    std::unique_ptr<HelperProcess> helper = HelperProcess::start(command, errors);
    helper::WireWriter ask(helper::Message::GetPluginInfo);
    ask.i32(0).i32(0);
    const qint64 deadline = HelperProcess::now() + kFirstAnswerMs;
    std::optional<HelperProcess::Reply> reply;
    if (helper && helper->send(ask.frame(), deadline)) reply = helper->receive(deadline);
    *timedOut = HelperProcess::now() >= deadline;
    if (reply && reply->type == uint32_t(helper::Message::Result)) return helper;
    return nullptr;
}

} // namespace

bool Wine::runs(QString* reason) {
    if (!runs_) {
        const HelperCommand command = helperCommand();
        bool ok = false;
        QString why;
        if (command.program.isEmpty()) {
            why = QString::fromUtf8(msg::SpiWineMissing).arg(bits_);
        } else if (command.windowsHelper.isEmpty()) {
            why = QString::fromUtf8(msg::SpiWindowsHelperMissing).arg(windowsHelperName());
        } else if (!prepare()) {
            why = QStringLiteral("its prefix %1 could not be made").arg(prefix());
        } else {
            bool timedOut = false;
            std::unique_ptr<HelperProcess> helper = answeringHelper(command, -1, &timedOut);
            ok = helper != nullptr;
            if (ok) {
                answered_ = std::make_shared<std::unique_ptr<HelperProcess>>(std::move(helper));
            } else if (timedOut) {
                why =
                    QStringLiteral("its helper gave no answer in %1 s").arg(kFirstAnswerMs / 1000);
            } else {
                // Asked again for Wine's own words: the last line of its error output.
                QTemporaryFile errors;
                if (errors.open()) {
                    answeringHelper(command, errors.handle(), &timedOut);
                    errors.seek(0);
                    why = QString::fromLocal8Bit(errors.readAll())
                              .trimmed()
                              .section(QLatin1Char('\n'), -1);
                }
                if (why.isEmpty()) why = QStringLiteral("its helper ended without an answer");
            }
        }
        runs_ = {ok, why};
    }
    if (reason) *reason = runs_->second;
    return runs_->first;
}

std::unique_ptr<HelperProcess> Wine::takeAnsweredHelper() {
    if (!answered_) return nullptr;
    return std::move(*answered_);
}

} // namespace nubivu
