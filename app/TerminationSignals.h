#pragma once
// SIGTERM (a desktop session at logout), SIGINT (Ctrl+C in a terminal) and
// SIGHUP (the terminal gone) end the window the way a close request does, so
// that its temporary movie files go with it.

namespace torvane {

// From here on those signals make every running event loop return (the
// window's and any message box's over it); new ones return at once. An
// open question counts as refused (GuiDialogs), and the work in progress is
// asked to stop (RequestStop). The
// handler itself only writes one byte to a socket: all the work happens
// later, on the main thread, outside the handler. Call once, after the
// application object exists.
void CloseOnTerminationSignals();

// The signal that ended the event loops; 0 when none came.
int CaughtTerminationSignal();

// After the clean-up: when a signal ended the window, ends every helper
// still running, removes the run's temporary folder with all in it, and
// ends the process by that same signal, so that whoever sent it sees it
// obeyed. Returns only when no signal came.
void EndByCaughtSignal();

} // namespace torvane
