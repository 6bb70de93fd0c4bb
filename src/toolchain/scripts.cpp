#include "toolchain/scripts.h"

#include "core/commanderror.h"
#include "core/pathparts.h"
#include "text/templatefill.h"

QString runScriptName(ScriptDialect dialect)
{
    return dialect == ScriptDialect::Batch ? QStringLiteral("docomp.bat") : QStringLiteral("docomp.sh");
}

QString prettyScriptName(ScriptDialect dialect)
{
    return dialect == ScriptDialect::Batch ? QStringLiteral("do68pp.bat") : QStringLiteral("do68pp.sh");
}

QString scriptValue(ScriptDialect dialect, const QString& path)
{
    if (dialect == ScriptDialect::Batch) {
        // A batch line cannot hold a line break, and a double quote would
        // end the quoting and let the rest of the path run as a command; no
        // Windows name has either, so such a path is refused, not written.
        if (path.contains(QLatin1Char('\r')) || path.contains(QLatin1Char('\n')) || path.contains(QLatin1Char('"')))
            throw CommandError(QStringLiteral("A path with a line break or a double quote cannot go into a batch file: \"%1\"")
                                   .arg(path));
        QString escaped = path;
        return escaped.replace(QLatin1Char('%'), QLatin1String("%%"));
    }
    QString escaped = path;
    escaped.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

QByteArray runScript(ScriptDialect dialect, const QString& a68Compiler, const QString& source,
                     const QString& commandLineArgs)
{
    const QString args = commandLineArgs.isEmpty() ? QString() : QStringLiteral("-- ") + commandLineArgs;
    if (dialect == ScriptDialect::Batch) {
        const QString text = QLatin1Char('"') + scriptValue(dialect, a68Compiler) + QLatin1String("\" \"")
            + scriptValue(dialect, source) + QLatin1String("\" ") + args + QLatin1String("\r\npause\r\n");
        return text.toUtf8();
    }
    // The trap keeps the pause when Ctrl+C ends a68g: a trap with a command
    // is reset in the child, which keeps its own handling of Ctrl+C. dash
    // has no "read -n", so the terminal is put into single-key mode for the
    // one byte; without a terminal (stdin from a pipe) stty fails quietly
    // and dd reads one byte or end of file.
    //
    // Given a folder of the IDE's (its first argument) and run in a
    // terminal, util-linux's script runs this script again ("captured") on
    // a terminal of its own, the same size, and logs the session into that
    // folder, so that the IDE can read a68g's report once the program has
    // ended: the status file, written after the session, says it has.
    // Nothing goes beside the program. The log is opened first, on fd 3
    // (and script writes through /dev/fd/3): an IDE that stops watching
    // removes the folder at any moment, and then the session goes on
    // unlogged, and the status is written nowhere, without a word. The
    // program keeps a real terminal for its input and output, and the
    // environment it had. Without the folder (the script run by hand),
    // a terminal or util-linux it runs as it is. The command line stays
    // one line of its own.
    const QString text = QLatin1String(
            "trap : INT\n"
            "if [ -n \"${1-}\" ] && [ \"$1\" != captured ] && [ -t 0 ] && script --version 2>/dev/null | grep -q util-linux"
            " && { command exec 3>>\"$1/log\"; } 2>/dev/null; then\n"
            "  ZORVIK_RUN_SCRIPT=$0 ZORVIK_SHELL=${SHELL-/bin/sh} SHELL=/bin/sh script -qefc "
            "'exec env -u ZORVIK_RUN_SCRIPT -u ZORVIK_SHELL SHELL=\"$ZORVIK_SHELL\" sh \"$ZORVIK_RUN_SCRIPT\" captured 3>&-' "
            "/dev/fd/3\n"
            "  { echo \"$?\" >\"$1/status\"; } 2>/dev/null\n"
            "  exec 3>&-\n"
            "else\n")
        + scriptValue(dialect, a68Compiler) + QLatin1Char(' ') + scriptValue(dialect, source) + QLatin1Char(' ') + args
        + QLatin1Char('\n')
        + QLatin1String("fi\n"
                        "status=$?\n"
                        "[ \"${1-}\" = captured ] && exit \"$status\"\n"
                        "printf '%s' 'Press any key to continue . . . '\n"
                        "saved=$(stty -g 2>/dev/null)\n"
                        "stty -icanon -echo min 1 2>/dev/null\n"
                        "dd bs=1 count=1 >/dev/null 2>&1\n"
                        "[ -n \"$saved\" ] && stty \"$saved\" 2>/dev/null\n"
                        "echo\n");
    return text.toUtf8();
}

QByteArray prettyScript(ScriptDialect dialect, const QString& a68Compiler, const QString& source)
{
    const QString templ = QString::fromLatin1(dialect == ScriptDialect::Batch ? BatchPrettyTemplate
                                                                              : PosixPrettyTemplate);
    const QString text = fillTemplate(templ, {
        {QStringLiteral("sourcename"), scriptValue(dialect, source)},
        {QStringLiteral("ppfname"), scriptValue(dialect, prettyOutputPath(source))},
        {QStringLiteral("bakname"), scriptValue(dialect, backupPath(source))},
        {QStringLiteral("a68g-2.8.3.exe"), scriptValue(dialect, a68Compiler)},
    });
    const char* end = dialect == ScriptDialect::Batch ? "\r\n" : "";
    return text.toUtf8() + end;
}

QString prettyOutputPath(const QString& source)
{
    static const char* const extensions[] = {".a68", ".a68g", ".algol", ".algol68", ".algol68g"};
    const QString name = fileNamePart(source);
    QString stem = name;
    for (const char* ext : extensions) {
        if (name.endsWith(QLatin1String(ext), Qt::CaseInsensitive)) {
            stem.chop(qsizetype(qstrlen(ext)));
            break;
        }
    }
    return source.left(source.size() - name.size()) + stem + QLatin1String(".f");
}

QString backupPath(const QString& source)
{
    return source + QLatin1String(".bak");
}
