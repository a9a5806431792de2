#pragma once
// What a test of a whole program looks at around it: the environment that
// gives the window a private home and temporary folder on the offscreen
// platform, and everything a run left below a folder.

#include <QDir>
#include <QDirIterator>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace torvane::test {

// The window's environment with TMPDIR `tmp` and its home, settings and
// the session's runtime folder in `home`.
inline QProcessEnvironment WindowEnvironment(const QString &tmp, const QString &home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("TMPDIR"), tmp);
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    // A desktop session has its runtime folder; Qt warns without one.
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home);
    return env;
}

// Every file and folder below `folder`, hidden ones included, as paths
// relative to it.
inline QStringList EntriesBelow(const QString &folder)
{
    QStringList found;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found.append(QDir(folder).relativeFilePath(it.next()));
    return found;
}

} // namespace torvane::test
