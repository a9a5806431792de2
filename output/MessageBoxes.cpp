#include "output/MessageBoxes.h"

#include "common/UserDialogs.h"
#include "i18n/LangManager.h"

#include <cerrno>
#include <cstring>

namespace torvane {

namespace {

// The system's error texts fit in 255 wide characters with the terminator.
constexpr qsizetype kMaxErrorTextLength = 254;

bool SystemHasTextFor(int code)
{
#if defined(__GLIBC__)
    // glibc makes up "Unknown error N" for codes it does not know; those
    // codes have no name.
    return strerrorname_np(code) != nullptr;
#else
    return code != 0;
#endif
}

} // namespace

QString ErrorCodeText(int code)
{
    QString text;
    if (SystemHasTextFor(code))
        text = QString::fromLocal8Bit(std::strerror(code)).left(kMaxErrorTextLength);
    if (text.isEmpty())
        return QStringLiteral("(%1)").arg(code);
    if (text.endsWith(QStringLiteral("\r\n")))
        text.chop(2);
    else if (text.endsWith(u'\n'))
        text.chop(1);
    return text;
}

QString GetLastErrorText()
{
    const int code = errno;
    return ErrorCodeText(code);
}

int StringMessageBoxArgs(unsigned style, int id, const QList<FormatArg> &args)
{
    QString text;
    LoadTranslatedString(text, id);
    return Dialogs().messageBox(FormatPrintf(text, args), style);
}

void ErrorMessageBox(int id, int error)
{
    StringMessageBox(MB_ICONERROR | MB_OK, id, ErrorCodeText(error));
}

void LastErrorMessageBox(int id)
{
    ErrorMessageBox(id, errno);
}

} // namespace torvane
