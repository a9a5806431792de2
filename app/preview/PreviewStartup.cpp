#include "app/preview/PreviewStartup.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QWebEngineUrlScheme>

#include <cstdio>
#include <utility>
#include <unistd.h>

namespace torvane::preview {
namespace {

// Quiet, and never on the network: the preview only ever talks to our own
// scheme. Autoplay must not wait for a click, as with the Flash control.
// Ruffle's 14 MB WebAssembly module is compiled function by function as the
// player first needs them, which brings the first movie seconds earlier.
constexpr char kChromiumFlags[] =
    "--log-level=3 --disable-background-networking --disable-component-update"
    " --disable-sync --disable-domain-reliability --disable-breakpad --no-pings"
    " --dns-prefetch-disable --autoplay-policy=no-user-gesture-required"
    " --js-flags=--wasm-lazy-compilation";

void appendChromiumFlags()
{
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!flags.isEmpty())
        flags += ' ';
    flags += kChromiumFlags;
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
}

bool s_unsandboxed = false;

// Movies are untrusted, so the renderer stays sandboxed. Chromium refuses to
// start a sandbox as root, and only there we do without it.
void decideSandbox()
{
    if (geteuid() != 0 || qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        return;
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    s_unsandboxed = true;
}

// Qt WebEngine lists its start-up parameters, some forty lines, as info
// messages of its own category on every start. They only help when the
// engine fails, so they are off; QT_LOGGING_RULES, which wins over rules set
// here, turns them back on with "qt.webenginecontext.info=true".
void quietEngineStartup()
{
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
}

void registerScheme()
{
    QWebEngineUrlScheme scheme(kScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    // CORS-enabled, so that the page may use XMLHttpRequest on it.
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled);
    QWebEngineUrlScheme::registerScheme(scheme);
}

} // namespace

// Said when the engine starts, not when the program does: "--help" starts
// no engine.
void TellWhenUnsandboxed()
{
    static bool s_told = false;
    if (!s_unsandboxed || std::exchange(s_told, true))
        return;
    std::fputs("torvane: running as root, so the movie preview runs without Chromium's sandbox\n", stderr);
}

void PrepareWebEngine()
{
    static bool s_prepared = false;
    if (s_prepared)
        return;
    s_prepared = true;
    appendChromiumFlags();
    decideSandbox();
    quietEngineStartup();
    registerScheme();
    // Qt WebEngine shares OpenGL contexts with the widgets that show it.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

} // namespace torvane::preview
