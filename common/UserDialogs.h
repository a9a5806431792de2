#pragma once
// The one door through which the core talks to the user. The core never
// opens a window: it calls these functions, and the window, the command-line
// front end and the tests each install their own answerer.

#include <QString>

namespace torvane {

// Message-box styles and answers. The values are the classic Win32 ones, so
// a style reads the same here as in any description of the tool's dialogs.
enum MessageBoxStyle : unsigned {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_YESNO = 0x4,
    MB_ICONERROR = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONWARNING = 0x30,      // the default icon of a box that names none
    MB_ICONINFORMATION = 0x40,
    MB_TYPEMASK = 0xF,
    MB_ICONMASK = 0xF0,
};

enum MessageBoxAnswer : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

class UserDialogs {
public:
    virtual ~UserDialogs() = default;

    // Shows `text` captioned with ApplicationName(); returns the button pressed.
    virtual int messageBox(const QString &text, unsigned style) = 0;

    // Tells the user that an operation on `path` failed and why.
    virtual void reportFileError(const QString &path, const QString &cause) = 0;

    // Pickers of the window. Front ends without them answer "cancelled".
    // An absolute `initialName` opens the file chooser in its folder.
    virtual QString getOpenFileName(const QString &initialName, const QString &filter,
                                    const QString &defaultSuffix);
    virtual QString getExistingDirectory(const QString &title);
    // A new file to write, `proposed` filled in.
    virtual QString getSaveFileName(const QString &proposed, const QString &filter, const QString &defaultSuffix);
};

// The installed answerer. Until one is installed, a plain one writes to
// stderr and answers every question with the box's first button.
UserDialogs &Dialogs();
// Installs `dialogs` (not owned) and returns the previous one; nullptr
// restores the stderr answerer.
UserDialogs *SetUserDialogs(UserDialogs *dialogs);
// Installs `dialogs` (not owned) for the calling thread only, ahead of the
// one installed for all; returns the thread's previous one. nullptr goes
// back to the one for all. Lets work on other threads keep its messages
// apart (or hand them to the thread that can show them).
UserDialogs *SetThreadUserDialogs(UserDialogs *dialogs);

// Caption of every message box: the translated application title.
QString ApplicationName();
void SetApplicationName(const QString &name);

// Reports a file error through Dialogs(), naming the file and the system's
// text for `errnoValue`.
void ReportFileError(const QString &path, int errnoValue);
// The system's own text for an errno value.
QString SystemErrorText(int errnoValue);

} // namespace torvane
