#pragma once
// A private world for localization tests: a module directory of its own
// with a Languages folder, a private settings store, no language manager
// before and after, and every file error recorded by TestDialogs.

#include "support/TestDialogs.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

namespace torvane::test {

class LanguageSandbox {
public:
    LanguageSandbox();
    ~LanguageSandbox();
    LanguageSandbox(const LanguageSandbox &) = delete;
    LanguageSandbox &operator=(const LanguageSandbox &) = delete;

    // The folder GetModuleDirectory() answers, with a trailing "/".
    QString moduleDirectory() const;
    // moduleDirectory() + "Languages/"; created at the start.
    QString languagesDirectory() const;
    // Points GetModuleDirectory() somewhere else (e.g. at the shipped res/).
    void useModuleDirectory(const QString &directory);
    void removeLanguagesFolder() const;

    void writeLanguagesXml(const QByteArray &xml) const;
    // Writes `lines` (each ended by CR LF) as UTF-16 LE below Languages/;
    // returns the full path.
    QString writeDataFile(const QString &relativePath, const QStringList &lines,
                          bool byteOrderMark = true) const;
    QString writeRawFile(const QString &relativePath, const QByteArray &bytes) const;

    // Stores a setting the way another program would, under "ZeltoCorp"
    // and `profile`.
    void storeSetting(const QString &profile, const QString &key, const QVariant &value) const;
    // The folder the settings store lives in.
    QString configDirectory() const;

    TestDialogs dialogs;

private:
    QTemporaryDir m_module;
    QTemporaryDir m_config;
};

} // namespace torvane::test
