#pragma once
// The program's command line: its own options, Qt's options (which Qt takes
// for itself), and the list file to open. Anything else that looks like an
// option is refused, so a mistyped option is not taken for no option at all.
#include <QString>

namespace nubivu {

struct CommandLine {
    enum class Action {
        Run,        // open the windows (and startFile, if given)
        PrintHelp,  // text on standard output, status 0
        PrintError, // text on standard error, status 2
        SelfCheck,
        MakeLesson, // the arguments from makeLessonFrom on are its own
    };
    Action action = Action::Run;
    QString text;
    // The first argument that is no option, as given.
    QString startFile;
    int makeLessonFrom = 0;
    // How many arguments (from argv[0]) Qt may look through for its own
    // options: none after "--".
    int qtArgumentCount = 0;
};

CommandLine readCommandLine(int argc, const char* const* argv);

} // namespace nubivu
