#pragma once
// The application object: start-up before the main window and the steps
// after it has closed.

#include <QString>
#include <QStringList>

namespace torvane {

class CTorvaneApp {
public:
    // The steps before the window, in their order: the settings profile,
    // the translated title, the command line (`arguments` without the
    // program's name), the language. Returns the command-line source path.
    QString PrepareStartUp(const QStringList &arguments);
    // PrepareStartUp, then the main window run modally. Returns false:
    // there is no further message loop.
    bool InitInstance();
    // Releases the language manager; the process's exit code.
    int ExitInstance();
};

// The application title that captions every message box, untranslated.
inline constexpr char16_t kApplicationTitle[] = u"Zelto eXe 2 SwF Extractor ! ";

} // namespace torvane
