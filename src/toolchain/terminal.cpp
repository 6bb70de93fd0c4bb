/*
 * Finds a terminal emulator and builds the command line that makes it run a script with sh. A
 * table pairs each known terminal with the form in which it takes a command. The search walks that
 * table, or looks up just the override, and then wraps the sh command in the matching form.
 */
#include "toolchain/terminal.h"

#include "toolchain/scripts.h"

#include <QFileInfo>

namespace {

// How a terminal takes the command it runs.
enum class Passing {
    DashE,        // -e sh script
    DoubleDash,   // -- sh script
    DashX,        // -x sh script
    CommandWord,  // --command=<one string the terminal splits as sh would>
    Bare,         // sh script
};

struct Terminal {
    const char* name;
    Passing passing;
};

// The order is the search order: the first entry found wins, so moving a line can change which
// terminal opens where several are installed.
constexpr Terminal Terminals[] = {
    {"x-terminal-emulator", Passing::DashE},
    {"konsole", Passing::DashE},
    {"gnome-terminal", Passing::DoubleDash},
    {"xfce4-terminal", Passing::DashX},
    {"lxterminal", Passing::CommandWord},
    {"kitty", Passing::Bare},
    {"xterm", Passing::DashE},
    {"alacritty", Passing::DashE},
    {"mate-terminal", Passing::DashX},
    {"terminator", Passing::DashX},
    {"urxvt", Passing::DashE},
};

QStringList argumentsFor(Passing passing, const QStringList& command)
{
    switch (passing) {
    case Passing::DashE: return QStringList{QStringLiteral("-e")} + command;
    case Passing::DoubleDash: return QStringList{QStringLiteral("--")} + command;
    case Passing::DashX: return QStringList{QStringLiteral("-x")} + command;
    case Passing::CommandWord: {
        QStringList quoted{command.first()};
        // The terminal splits the joined string again, so a path such as /my work/run.sh would
        // fall apart at its space if it were not quoted.
        for (const QString& word : command.mid(1))
            quoted << scriptValue(ScriptDialect::Posix, word);
        return {QStringLiteral("--command=") + quoted.join(QLatin1Char(' '))};
    }
    case Passing::Bare: return command;
    }
    return {};
}

}  // namespace

std::optional<TerminalCommand> findTerminalCommand(const QString& scriptPath, const QString& override,
                                                   const std::function<QString(const QString&)>& findExecutable,
                                                   const QStringList& scriptArguments)
{
    const QStringList command = QStringList{QStringLiteral("sh"), scriptPath} + scriptArguments;
    if (!override.isEmpty()) {
        const QString program = findExecutable(override);
        // An override that is not found ends the search; the table is not tried in its place.
        if (program.isEmpty())
            return std::nullopt;
        Passing passing = Passing::DashE;
        // Matching by the last part of the path lets /usr/bin/kitty get the bare form of kitty,
        // while a name outside the table keeps -e.
        const QString name = QFileInfo(override).fileName();
        for (const Terminal& t : Terminals)
            if (name == QLatin1String(t.name))
                passing = t.passing;
        return TerminalCommand{program, argumentsFor(passing, command)};
    }
    for (const Terminal& t : Terminals) {
        const QString program = findExecutable(QLatin1String(t.name));
        if (!program.isEmpty())
            return TerminalCommand{program, argumentsFor(t.passing, command)};
    }
    return std::nullopt;
}
