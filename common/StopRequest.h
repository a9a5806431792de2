#pragma once
// A request to stop the work in progress, made by a front end (a signal in
// the command line, Cancel in the window) and honoured by long-running core
// loops, which check it often and return early.

namespace torvane {

// Asks every running discovery, copy and helper program to stop.
// Async-signal-safe.
void RequestStop();
// True once a stop was requested and not yet cleared.
bool StopRequested();
// Forgets an earlier request; a front end calls it before starting work.
void ClearStopRequest();

} // namespace torvane
