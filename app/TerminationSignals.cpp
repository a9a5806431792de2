#include "app/TerminationSignals.h"

#include "common/EndAsSignalled.h"
#include "common/HelperGroups.h"
#include "common/StopRequest.h"
#include "common/TempFiles.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>

#include <sys/socket.h>
#include <unistd.h>

namespace torvane {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

int g_sockets[2] = {-1, -1};
int g_caught = 0;

extern "C" void WriteSignalNumber(int signalNumber)
{
    const int savedErrno = errno;
    const char byte = char(signalNumber);
    // A full socket means a signal is already waiting: nothing is lost.
    [[maybe_unused]] const ssize_t written = ::write(g_sockets[1], &byte, 1);
    errno = savedErrno;
}

void OnSignalByte(QSocketNotifier *notifier)
{
    char byte = 0;
    if (::read(g_sockets[0], &byte, 1) != 1)
        return;
    if (g_caught == 0)
        g_caught = byte;
    notifier->setEnabled(false);
    // Work in progress stops too: a copy loop, a helper, an import.
    RequestStop();
    QCoreApplication::exit(128 + g_caught);
}

} // namespace

void CloseOnTerminationSignals()
{
    if (g_sockets[0] >= 0)
        return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_sockets) != 0)
        return;
    auto *notifier = new QSocketNotifier(g_sockets[0], QSocketNotifier::Read,
                                         QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier,
                     [notifier] { OnSignalByte(notifier); });
    struct sigaction action {};
    action.sa_handler = WriteSignalNumber;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signalNumber : kSignals)
        ::sigaction(signalNumber, &action, nullptr);
}

int CaughtTerminationSignal()
{
    return g_caught;
}

void EndByCaughtSignal()
{
    if (g_caught == 0)
        return;
    // Ending by the signal skips the exit handlers that would remove the
    // run's folder; a helper still running would write on into it.
    KillHelperGroups();
    RemoveRunTempFolder();
    EndAsSignalled(g_caught);
}

} // namespace torvane
