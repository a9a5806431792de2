#pragma once
// The command line of the window program: the source path it names, and
// the requests that print instead of opening the window.

#include <QString>
#include <QStringList>

namespace torvane {

// `arguments` without the program's own name. The first argument is the
// source path, every "%x20" in it standing for a space, made absolute
// against the current folder; any option (an argument starting with "-")
// means that no source path was given.
QString SourcePathFromArguments(const QStringList &arguments);

enum class StartRequest { Window, Help, Version };

// Help for "-h" or "--help", Version for "--version" (the first of them
// counts), else the window.
StartRequest StartRequestOf(const QStringList &arguments);

// What "torvane --help" prints.
QString UsageText();

} // namespace torvane
