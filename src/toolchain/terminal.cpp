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

QStringList argumentsFor(Passing passing, const QString& scriptPath)
{
    const QString sh = QStringLiteral("sh");
    switch (passing) {
    case Passing::DashE: return {QStringLiteral("-e"), sh, scriptPath};
    case Passing::DoubleDash: return {QStringLiteral("--"), sh, scriptPath};
    case Passing::DashX: return {QStringLiteral("-x"), sh, scriptPath};
    case Passing::CommandWord:
        return {QStringLiteral("--command=sh ") + scriptValue(ScriptDialect::Posix, scriptPath)};
    case Passing::Bare: return {sh, scriptPath};
    }
    return {};
}

}  // namespace

std::optional<TerminalCommand> findTerminalCommand(const QString& scriptPath, const QString& override,
                                                   const std::function<QString(const QString&)>& findExecutable)
{
    if (!override.isEmpty()) {
        const QString program = findExecutable(override);
        if (program.isEmpty())
            return std::nullopt;
        Passing passing = Passing::DashE;
        const QString name = QFileInfo(override).fileName();
        for (const Terminal& t : Terminals)
            if (name == QLatin1String(t.name))
                passing = t.passing;
        return TerminalCommand{program, argumentsFor(passing, scriptPath)};
    }
    for (const Terminal& t : Terminals) {
        const QString program = findExecutable(QLatin1String(t.name));
        if (!program.isEmpty())
            return TerminalCommand{program, argumentsFor(t.passing, scriptPath)};
    }
    return std::nullopt;
}
