// What a failing command throws, and the text of the box that reports it.
#pragma once

#include <QString>
#include <functional>
#include <stdexcept>

class Dialogs;

class CommandError : public std::runtime_error {
public:
    explicit CommandError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// "Unable to open file "<path>"" and "Unable to create file "<path>"".
CommandError unableToOpen(const QString& path);
CommandError unableToCreate(const QString& path);

// The error's text (with a full stop added when it ends without one), an
// empty line, and the two lines that explain the OK and Abort buttons.
QString errorBoxText(const QString& message);

// The exit status of a program ended by the error box's Abort.
inline constexpr int AbortExitStatus = 1;

// Runs a command; when it throws, shows the error box, whose Abort ends
// the program there and then, with AbortExitStatus: nothing after the box
// runs, whether the event loop runs yet or not, and however deep in nested
// dialog loops the box was shown. Work the user cancelled (WorkCancelled)
// ends without a box. Every handler the user can reach goes through here.
void runReported(Dialogs& dialogs, const std::function<void()>& command);
