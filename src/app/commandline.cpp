/*
 * Turns the argument list into a CommandLine that tells the caller what to do next; it prints
 * nothing and ends nothing itself. The argument right after the program's name is looked at first,
 * since the check and the language server are settled there, before Qt's parser sees the line.
 * What is left goes through QCommandLineParser and a chain of tests in which the first match
 * decides. Answers and refusals come back through exitWith as text and an exit code.
 */
#include "app/commandline.h"

#include "app/checkcommand.h"
#include "lsp/lspmain.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>

#ifndef ZORVIK_VERSION
#error "ZORVIK_VERSION is set by the build"
#endif

namespace {

CommandLine exitWith(int code, const QString& out, const QString& err)
{
    CommandLine c;
    c.mode = CommandLine::Mode::Exit;
    c.exitCode = code;
    c.out = out;
    c.err = err;
    return c;
}

}  // namespace

CommandLine parseCommandLine(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("An IDE for Algol 68."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help and end."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Show the version and end."));
    // The option constants carry their leading dashes, as they are compared with raw arguments
    // below; Qt wants the bare name, so mid(2) drops the two dashes.
    const QCommandLineOption check(QString::fromLatin1(CheckOption).mid(2),
                                   QStringLiteral("Check FILE with a68g and print its diagnostics, one a line as "
                                                  "FILE:LINE:COLUMN: SEVERITY: MESSAGE; exit 0 without errors, 1 "
                                                  "with errors, 2 when the check could not run."),
                                   QStringLiteral("FILE"));
    const QCommandLineOption noHints(QString::fromLatin1(NoHintsOption).mid(2),
                                     QStringLiteral("After --check: leave out the hint printed after a "
                                                    "diagnostic as FILE:LINE:COLUMN: note: HINT."));
    const QCommandLineOption lsp(QString::fromLatin1(LspOption).mid(2),
                                 QStringLiteral("Serve the Language Server Protocol on standard input and output, "
                                                "for other editors (--stdio may follow)."));
    parser.addOption(help);
    parser.addOption(version);
    parser.addOption(check);
    parser.addOption(noHints);
    parser.addOption(lsp);
    // Further options go here, each with its branch below.
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("An Algol 68 source file to open."),
                                 QStringLiteral("[FILE]"));

    // Without an application object Qt cannot name the program in the
    // usage line; this one names it as it was called.
    const QString program = arguments.isEmpty() ? QStringLiteral("zorvik") : QFileInfo(arguments.first()).fileName();
    // Reads the parser when called, so it must outlive no local here. Qt's first line is replaced
    // by one with our program name; mid() starts at the newline itself, which therefore still ends
    // the usage line.
    const auto helpText = [&] {
        const QString text = parser.helpText();
        return QStringLiteral("Usage: %1 [options] [FILE]").arg(program) + text.mid(text.indexOf(QLatin1Char('\n')));
    };

    // The check takes the rest of the line as it is and says itself what is
    // wrong with it.
    if (arguments.size() >= 2 && arguments[1] == QLatin1String(CheckOption)) {
        CommandLine c;
        c.mode = CommandLine::Mode::Check;
        // Skips the program and the option: `zorvik --check --no-hints a.a68` hands on `--no-hints
        // a.a68`.
        c.checkArguments = arguments.mid(2);
        return c;
    }

    // Clients that start servers generically may add --stdio, the only
    // channel there is.
    if (arguments.size() >= 2 && arguments[1] == QLatin1String(LspOption)) {
        const QStringList rest = arguments.mid(2);
        if (rest.isEmpty() || rest == QStringList{QStringLiteral("--stdio")}) {
            CommandLine c;
            c.mode = CommandLine::Mode::Lsp;
            return c;
        }
        return exitWith(UsageExitCode, QString(),
                        QStringLiteral("--lsp takes no arguments but --stdio: zorvik --lsp\n") + helpText());
    }

    // parse() reports an unknown option or a missing value by returning false, where process()
    // would print and end the program itself.
    if (!parser.parse(arguments))
        return exitWith(UsageExitCode, QString(), parser.errorText() + QLatin1Char('\n') + helpText());
    // Help is tested before the refusals below, so `zorvik --help --lsp` still shows the help and
    // ends with 0.
    if (parser.isSet(help))
        return exitWith(0, helpText(), QString());
    // Reached when --lsp is not the first argument, as in `zorvik a.a68 --lsp`.
    if (parser.isSet(lsp))
        return exitWith(UsageExitCode, QString(), QStringLiteral("--lsp stands alone: zorvik --lsp\n") + helpText());
    // It says something to the check only, which takes it after --check.
    if (parser.isSet(noHints))
        return exitWith(UsageExitCode, QString(),
                        QStringLiteral("--no-hints goes after --check: zorvik --check --no-hints FILE\n") + helpText());
    // The literals are joined at compile time, so ZORVIK_VERSION must be a quoted string.
    if (parser.isSet(version))
        return exitWith(0, QStringLiteral("zorvik " ZORVIK_VERSION "\n"), QString());
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1)
        return exitWith(UsageExitCode, QString(), QStringLiteral("Only one file can be opened.\n") + helpText());

    CommandLine c;
    // An empty FILE counts as none and leaves `file` empty. Otherwise the path is made absolute
    // and tidied: `../x/./a.a68` given in /home/u becomes /home/x/a.a68.
    if (!files.isEmpty() && !files.first().isEmpty())
        c.file = QDir::cleanPath(QFileInfo(files.first()).absoluteFilePath());
    return c;
}
