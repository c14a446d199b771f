#include "app/applicationsetup.h"
#include "app/commandline.h"
#include "app/lessonwindows.h"
#include "app/mainwindow.h"
#include "app/makelesson.h"
#include "app/nubivuapplication.h"
#include "app/selfcheck.h"
#include "app/singleinstance.h"
#include "app/terminationsignal.h"
#include "core/errors.h"
#include "ui/errorreport.h"

#include <QFileInfo>
#include <cstdio>
#include <cstring>

using namespace nubivu;

int main(int argc, char** argv) {
    const CommandLine line = readCommandLine(argc, argv);
    switch (line.action) {
    case CommandLine::Action::PrintHelp:
        std::fputs(line.text.toLocal8Bit().constData(), stdout);
        return 0;
    case CommandLine::Action::PrintError:
        std::fputs(line.text.toLocal8Bit().constData(), stderr);
        return 2;
    case CommandLine::Action::SelfCheck: return runSelfCheck(argc, argv);
    case CommandLine::Action::MakeLesson: {
        // Made without a display: a script runs it before school.
        QStringList rest;
        for (int j = line.makeLessonFrom; j < argc; ++j) rest << QString::fromLocal8Bit(argv[j]);
        return runMakeLesson(argc, argv, rest);
    }
    case CommandLine::Action::Run: break;
    }
    bool platformGiven = false;
    for (int i = 1; i < line.qtArgumentCount; ++i)
        platformGiven = platformGiven || std::strcmp(argv[i], "-platform") == 0 ||
                        std::strcmp(argv[i], "--platform") == 0;
    // Without a display Qt would abort with a long story; say it in one line.
    if (!platformGiven && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") &&
        qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        std::fprintf(stderr,
                     "nubivu: no display available (set DISPLAY, or run it under xvfb-run)\n");
        return 2;
    }
    keepPictureMemory();
    // Qt looks for its options up to "--" only; it keeps a reference to the count.
    int qtArgc = line.qtArgumentCount;
    NubivuApplication app(qtArgc, argv);
    setApplicationIdentity();
    // The file dialogs and Qt's other texts in the program's language, where installed.
    QLocale::setDefault(programLocale());
    loadQtTranslations(app, programLocale());
    const QString startFile =
        line.startFile.isEmpty() ? QString() : QFileInfo(line.startFile).absoluteFilePath();
    // Outlives the windows: a later copy says farewell to the first one once they are gone.
    ThisCopy thisCopy(startFile);
    std::unique_ptr<LessonWindows> windows;
    closeOnTerminationSignal(
        [&windows] { return windows ? static_cast<QWidget*>(&windows->mainWindow()) : nullptr; });
    try {
        windows = std::make_unique<LessonWindows>(
            ScreenMetrics::ofPrimaryScreen(),
            WindowServices{app.prompter(), app.systemSound(), thisCopy});
    } catch (const ENubivuError& e) {
        showErrorReport(app.prompter(), e.message());
        thisCopy.finish();
        return 1;
    }
    MainWindow& mainWindow = windows->mainWindow();
    mainWindow.show();
    // "nubivu FILE" opens the list as Open does once its dialog is confirmed;
    // a second copy hands it to the first one instead.
    if (!startFile.isEmpty() && !mainWindow.isDuplicateCopy()) {
        try {
            mainWindow.openDataListFile(startFile);
        } catch (const ENubivuError& e) {
            showErrorReport(app.prompter(), e.message(), e.fileName());
        }
    }
    // A termination signal met while a message box of the start waited ends it here.
    const int result = terminationEndsProgram() ? 0 : QApplication::exec();
    windows.reset();
    thisCopy.finish();
    return result;
}
