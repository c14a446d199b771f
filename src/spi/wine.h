#pragma once
// Wine, which runs the helpers for Windows plug-ins: one for 32-bit plug-ins,
// one for 64-bit ones, each under the Wine of its width with a prefix of its
// own. Optional: without it a Windows plug-in is passed over and named with
// the reason.
#include <QString>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace nubivu {

struct HelperCommand;
class HelperProcess;

class Wine {
public:
    // The machine's Wine for plug-ins of `bits` (32 or 64), with the helper
    // beside the program.
    explicit Wine(int bits = 64) : bits_(bits) {}
    // program: the Wine loader (empty: not installed); windowsHelper: the
    // helper it runs; prefix: the Wine prefix. Each, when unset, is looked
    // for as the program does.
    Wine(int bits, std::optional<QString> program,
         std::optional<QString> windowsHelper = std::nullopt,
         std::optional<QString> prefix = std::nullopt)
        : bits_(bits), program_(std::move(program)), windowsHelper_(std::move(windowsHelper)),
          prefix_(std::move(prefix)) {}

    int bits() const { return bits_; }
    // The loader of this width: for 64 bits `wine64` on the search path, else
    // Debian's /usr/lib/wine/wine64 (its package puts no command on the path);
    // for 32 bits `wine`. Empty when not installed.
    QString program() const;
    // The Wine server beside the loader, else `wineserver` on the search path.
    QString server() const;
    // The helper Wine runs, beside the program (nubivu-spihost32.exe or
    // nubivu-spihost64.exe); empty when missing.
    QString windowsHelper() const;
    // The helper's file name, for the message that it is missing.
    QString windowsHelperName() const;
    // The prefix of this width in the user's cache folder, unless given.
    QString prefix() const;
    // How the helper of this width is started.
    HelperCommand helperCommand() const;
    // Whether this Wine runs: its helper is started and must give its first
    // answer. Asked once for this object; reason: why not. Makes the prefix
    // first when it is not there yet (waits for one being made).
    bool runs(QString* reason = nullptr);
    // The helper that answered runs(), for the first plug-in to load in
    // (once; null after that): it saves that plug-in a start of Wine.
    std::unique_ptr<HelperProcess> takeAnsweredHelper();
    // Makes the prefix when it is not there yet, or waits for the one being
    // made; false when that failed.
    bool prepare() const;

private:
    int bits_;
    std::optional<QString> program_;
    std::optional<QString> windowsHelper_;
    std::optional<QString> prefix_;
    std::optional<std::pair<bool, QString>> runs_;
    // Shared by copies of this object; whichever loads first takes it.
    std::shared_ptr<std::unique_ptr<HelperProcess>> answered_;
};

// The environment Wine's helper runs in: the given prefix, no debugger, no
// crash dialog, no add-on prompts, no menu entries, no display, and a
// Japanese locale so that the ANSI code page is 932.
std::vector<std::string> wineEnvironment(const QString& prefix);

// Makes sure the Wine server of the prefix runs, started by us with its
// standard handles on /dev/null, and that Wine's own service processes have
// started with them too: a server or service started by a helper would keep
// the helper's channel and the program's error output open for as long as it
// lives. Skipped when the server's socket answers already.
void startWineServer(const HelperCommand& command);

} // namespace nubivu
