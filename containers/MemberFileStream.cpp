/*
 * Connects ReadFilePieces to a sink: the result of take() decides whether the next piece is read.
 */
#include "containers/MemberFileStream.h"

#include "common/FilePieces.h"

namespace torvane {

bool StreamMemberFile(const MemberFile &file, MemberByteSink &sink, QString &error)
{
    return ReadFilePieces(file.path, ByteRange{file.offset, file.length},
                          [&sink](ByteView piece) { return sink.take(piece); }, &error);
}

} // namespace torvane
