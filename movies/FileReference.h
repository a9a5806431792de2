#pragma once
// Which strings of a movie (or of a text file it loads) name files: a
// relative path or a URL whose file name ends in a media or data extension.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace torvane {

struct FileReference {
    QString written;  // as the movie writes it
    // The path to look for, relative to the movie's folder: "\" read as
    // "/", query and fragment dropped, "%xx" decoded, "./" steps gone.
    // Empty for a remote one.
    QString path;
    bool remote = false;  // an http(s) URL: listed, never fetched
};

// The reference `text` makes, if it reads as one.
std::optional<FileReference> ReadFileReference(const QString &text);

// A string constant of a movie as text: UTF-8 when it is valid, else the
// single-byte code page of the older players.
QString CodeStringText(QByteArrayView bytes);

// The references among a movie's string constants, each once.
QStringList ReferencesAmong(const QList<QByteArray> &strings);

// True for the text files a movie loads and that name further files in
// turn: XML, TXT, JSON, CSS, HTML.
bool IsTextFileName(const QString &name);
// True for a movie's file name.
bool IsMovieFileName(const QString &name);

// The references a text file makes: quoted strings, then the words between
// markup and separators.
QStringList ReferencesInText(QByteArrayView text);

} // namespace torvane
