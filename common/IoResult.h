#pragma once
// The outcome of a call into the system or a library, as a value: the errno
// of a failure and, where a library gave one, its own text.

#include <QString>

#include <cstring>
#include <utility>

namespace torvane {

struct IoResult {
    int error = 0;    // 0 on success, else an errno value
    QString message;  // the library's text for the failure, when it gave one

    bool ok() const { return error == 0; }
    explicit operator bool() const { return ok(); }
    // The failure in words: the library's text when it gave one, else the
    // system's for the errno value.
    QString describe() const
    {
        if (!message.isEmpty())
            return message;
        return error == 0 ? QString() : QString::fromLocal8Bit(std::strerror(error));
    }

    static IoResult success() { return {}; }
    static IoResult failure(int error, QString message = {}) { return {error, std::move(message)}; }
};

} // namespace torvane
