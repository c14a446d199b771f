#include "app/commandline.h"

#include <QStringList>
#include <cstring>

namespace nubivu {

namespace {

// Qt's own options (QGuiApplication, QApplication and the X11 platform),
// which Qt removes from the arguments when the application starts. Written
// with one dash; Qt takes two as well, and "-option=value" for those with a value.
constexpr const char* kQtOptionsWithValue[] = {
    "platform",    "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry",
    "qwindowicon", "qwindowtitle",       "session",       "style",  "stylesheet",
    "display",     "geometry",           "title",         "name",   "qmljsdebugger",
    "dialogs",     "fontengine",
};
constexpr const char* kQtFlags[] = {"reverse", "widgetcount", "nograb",
                                    "dograb",  "sync",        "testability"};

enum class QtOption { None, Flag, WithValue, WithValueAttached };

QtOption qtOption(const char* argument) {
    const char* name = argument + 1;
    if (*name == '-') ++name;
    const char* equals = std::strchr(name, '=');
    const size_t length = equals ? size_t(equals - name) : std::strlen(name);
    for (const char* option : kQtOptionsWithValue)
        if (std::strlen(option) == length && std::strncmp(name, option, length) == 0)
            return equals ? QtOption::WithValueAttached : QtOption::WithValue;
    if (!equals)
        for (const char* option : kQtFlags)
            if (std::strcmp(name, option) == 0) return QtOption::Flag;
    return QtOption::None;
}

bool is(const char* argument, const char* option) { return std::strcmp(argument, option) == 0; }

QString helpText() {
    return QStringLiteral(
        "Usage: nubivu [OPTION] [--] [LIST]\n"
        "Shows the rows of a weather lesson's data list (.NV2, .NVD) as a slide show.\n"
        "\n"
        "  LIST         the data list file to open at start; with a copy already\n"
        "               running, that copy opens it\n"
        "  -h, --help   show this help and exit\n"
        "  --version    show the version and exit\n"
        "  --self-check print where help pages and plug-ins are looked for and what\n"
        "               is found there, and exit (needs no display)\n"
        "  --make-lesson OUT.NV2 cloud=DIR [map=DIR rain=DIR north=DIR south=DIR\n"
        "               east=DIR west=DIR] [--lead SLOT] [--force]\n"
        "               write a lesson from picture folders, one row per picture\n"
        "               of the lead slot (cloud unless given), and exit\n"
        "  --           ends the options: what follows is the list, even when it\n"
        "               starts with '-'\n"
        "\n"
        "Qt's own options (-platform, -display, -style, ...) are accepted too.\n"
        "An unknown option is refused with exit status 2.\n");
}

} // namespace

CommandLine readCommandLine(int argc, const char* const* argv) {
    CommandLine line;
    line.qtArgumentCount = argc;
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (options && a[0] == '-' && a[1] != '\0') {
            if (is(a, "--")) {
                options = false;
                line.qtArgumentCount = i;
                continue;
            }
            if (is(a, "--help") || is(a, "-h")) {
                line.action = CommandLine::Action::PrintHelp;
                line.text = helpText();
                return line;
            }
            if (is(a, "--version")) {
                line.action = CommandLine::Action::PrintHelp;
                line.text = QStringLiteral("Nubivu " NUBIVU_VERSION "\n");
                return line;
            }
            if (is(a, "--self-check")) {
                line.action = CommandLine::Action::SelfCheck;
                return line;
            }
            if (is(a, "--make-lesson")) {
                line.action = CommandLine::Action::MakeLesson;
                line.makeLessonFrom = i + 1;
                return line;
            }
            switch (qtOption(a)) {
            case QtOption::WithValue: ++i; continue;
            case QtOption::Flag:
            case QtOption::WithValueAttached: continue;
            case QtOption::None: break;
            }
            line.action = CommandLine::Action::PrintError;
            line.text = QStringLiteral("nubivu: unknown option '%1'\n"
                                       "Try 'nubivu --help' for the options.\n")
                            .arg(QString::fromLocal8Bit(a));
            return line;
        }
        if (line.startFile.isEmpty()) line.startFile = QString::fromLocal8Bit(a);
    }
    return line;
}

} // namespace nubivu
