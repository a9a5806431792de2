/*
 * Routes every message to one answerer: the calling thread's own when it has set one, else the one
 * shared by all threads, which starts out as a plain stderr writer. The three file pickers have
 * bodies here that return an empty string, so a front end overrides only those it can show.
 */
#include "UserDialogs.h"

#include <cstdio>
#include <cstring>
#include <utility>

namespace torvane {

QString UserDialogs::getOpenFileName(const QString &, const QString &, const QString &)
{
    return {};
}

QString UserDialogs::getExistingDirectory(const QString &)
{
    return {};
}

QString UserDialogs::getSaveFileName(const QString &, const QString &, const QString &)
{
    return {};
}

namespace {

class StderrDialogs final : public UserDialogs {
public:
    int messageBox(const QString &text, unsigned style) override
    {
        std::fprintf(stderr, "%s\n", qUtf8Printable(text));
        // Only the type bits decide the answer: MB_YESNO with MB_ICONQUESTION is 0x24, and masked
        // with 0xF it is 4, hence IDYES.
        return (style & MB_TYPEMASK) == MB_YESNO ? IDYES : IDOK;
    }
    void reportFileError(const QString &path, const QString &cause) override
    {
        std::fprintf(stderr, "%s: %s\n", qUtf8Printable(path), qUtf8Printable(cause));
    }
};

StderrDialogs g_stderrDialogs;
UserDialogs *g_dialogs = &g_stderrDialogs;
thread_local UserDialogs *t_threadDialogs = nullptr;
QString g_applicationName = QStringLiteral("Zelto eXe 2 SwF Extractor ! ");

} // namespace

UserDialogs &Dialogs()
{
    return t_threadDialogs ? *t_threadDialogs : *g_dialogs;
}

UserDialogs *SetThreadUserDialogs(UserDialogs *dialogs)
{
    return std::exchange(t_threadDialogs, dialogs);
}

UserDialogs *SetUserDialogs(UserDialogs *dialogs)
{
    // The built-in answerer is reported as nullptr, so a caller can pass the returned value back
    // later and restore exactly what was there.
    UserDialogs *previous = g_dialogs == &g_stderrDialogs ? nullptr : g_dialogs;
    g_dialogs = dialogs ? dialogs : &g_stderrDialogs;
    return previous;
}

QString ApplicationName()
{
    return g_applicationName;
}

void SetApplicationName(const QString &name)
{
    g_applicationName = name;
}

QString SystemErrorText(int errnoValue)
{
    return QString::fromLocal8Bit(std::strerror(errnoValue));
}

void ReportFileError(const QString &path, int errnoValue)
{
    Dialogs().reportFileError(path, SystemErrorText(errnoValue));
}

} // namespace torvane
