#pragma once
// Every string constant a movie's code holds: AVM1 actions of frames
// (DoAction), sprites' initialisation (DoInitAction), buttons and placed
// clips, and the string pools of AVM2 code (DoABC), with the URLs of the
// asset libraries the movie imports. Some are file names, some keys,
// messages or code names: what to make of them is the caller's choice.

#include "common/ByteView.h"

#include <QByteArray>
#include <QList>

namespace torvane {

struct MovieCodeStrings {
    // Each string once, in the order met, as stored (UTF-8 from version 6
    // on, the author's ANSI code page before).
    QList<QByteArray> strings;
    // The URLs of ImportAssets and ImportAssets2: files the movie cannot
    // play without.
    QList<QByteArray> imports;
};

// `body` is the movie's uncompressed body, everything after its 8-byte
// file header; `version` the header's. Reads every tag, and the tags of
// every sprite, that lies inside the bytes; never trusts a length.
MovieCodeStrings ReadMovieCodeStrings(ByteView body, int version);

} // namespace torvane
