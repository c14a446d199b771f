#pragma once
// SIGTERM (logout, "kill") closes the main window as the user would, so the
// save prompt still guards unsaved changes and the single-instance name is
// given back cleanly. One that comes while a message box or dialog waits
// for an answer ends the program all the same, with status 0.
#include <functional>

class QWidget;

namespace nubivu {

// Installed before the windows exist; mainWindow() is asked when the signal
// is handled, from the event loop.
void closeOnTerminationSignal(std::function<QWidget*()> mainWindow);

// A termination signal has ended the program: its main event loop must not
// be started (or ends at once).
bool terminationEndsProgram();

} // namespace nubivu
