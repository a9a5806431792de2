/*
 * Takes the place of the current dialogs for as long as the object lives, recording requests and
 * answering from queues the test fills. Each answer is used once, from the front. The destructor
 * restores the previous dialogs, so nested objects must end in reverse order.
 */
#include "TestDialogs.h"

namespace torvane::test {

TestDialogs::TestDialogs() : m_previous(SetUserDialogs(this)) {}

TestDialogs::~TestDialogs()
{
    SetUserDialogs(m_previous);
}

int TestDialogs::messageBox(const QString &text, unsigned style)
{
    messages.append({text, style});
    if (!answers.isEmpty())
        return answers.takeFirst();
    // The mask drops the icon bits, so a yes/no box with an icon still gets IDYES.
    return (style & MB_TYPEMASK) == MB_YESNO ? IDYES : IDOK;
}

void TestDialogs::reportFileError(const QString &path, const QString &cause)
{
    fileErrors.append({path, cause});
}

QString TestDialogs::getOpenFileName(const QString &initialName, const QString &filter, const QString &)
{
    openFileRequests.append({initialName, filter});
    return openFileAnswers.isEmpty() ? QString() : openFileAnswers.takeFirst();
}

QString TestDialogs::getSaveFileName(const QString &, const QString &, const QString &)
{
    return saveFileAnswers.isEmpty() ? QString() : saveFileAnswers.takeFirst();
}

QString TestDialogs::getExistingDirectory(const QString &title)
{
    directoryTitles.append(title);
    return directoryAnswers.isEmpty() ? QString() : directoryAnswers.takeFirst();
}

} // namespace torvane::test
