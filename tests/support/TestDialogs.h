#pragma once
// A scripted answerer for the core's dialogs: records every message and
// file-error report, and answers questions from a queue.

#include "common/UserDialogs.h"

#include <QList>
#include <QString>

namespace torvane::test {

struct ShownMessage {
    QString text;
    unsigned style = 0;
};

struct OpenFileRequest {
    QString initialName;
    QString filter;
};

struct FileErrorReport {
    QString path;
    QString cause;
};

class TestDialogs final : public UserDialogs {
public:
    TestDialogs();
    ~TestDialogs() override;

    int messageBox(const QString &text, unsigned style) override;
    void reportFileError(const QString &path, const QString &cause) override;
    QString getOpenFileName(const QString &initialName, const QString &filter,
                            const QString &defaultSuffix) override;
    QString getExistingDirectory(const QString &title) override;
    QString getSaveFileName(const QString &proposed, const QString &filter, const QString &defaultSuffix) override;

    // Answers given to message boxes in order; when empty, the first button.
    QList<int> answers;
    // Answers to the pickers in order; when empty, "cancelled" (empty).
    QList<QString> openFileAnswers;
    QList<QString> directoryAnswers;
    QList<QString> saveFileAnswers;

    QList<ShownMessage> messages;
    QList<FileErrorReport> fileErrors;
    QList<QString> directoryTitles;
    QList<OpenFileRequest> openFileRequests;

private:
    UserDialogs *m_previous = nullptr;
};

} // namespace torvane::test
