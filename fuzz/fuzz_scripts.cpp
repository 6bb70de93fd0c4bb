// The script builders, for any path:
//  - sh: the quoted value reads back as the path and leaves nothing for the
//    shell to interpret; read word by word, the run and pretty-print
//    scripts are the scripts for ordinary paths with only the path words
//    changed, so no path can add a word or command or lose a placeholder
//    word to a second fill.
//  - batch: undoubling %% gives the path back, and the scripts have the
//    same number of lines whatever the path.
//  - the pretty printer's output path is in the source's folder, ends in
//    ".f" and is never the source.
//
// Input: byte 0 the compiler path's length, then the compiler path and the
// source path, each read as UTF-8.
#include "toolchain/scripts.h"
#include "core/commanderror.h"
#include "fuzzcheck.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace {

// The sh value read back: single-quoted runs and \' only, nothing else
// outside quotes.
std::optional<QString> unquotePosix(const QString& value)
{
    QString out;
    for (qsizetype i = 0; i < value.size();) {
        if (value[i] == QLatin1Char('\'')) {
            const qsizetype close = value.indexOf(QLatin1Char('\''), i + 1);
            if (close < 0)
                return std::nullopt;
            out += value.mid(i + 1, close - i - 1);
            i = close + 1;
        } else if (value.mid(i, 2) == QLatin1String("\\'")) {
            out += QLatin1Char('\'');
            i += 2;
        } else {
            return std::nullopt;
        }
    }
    return out;
}

std::optional<QString> undoublePercent(const QString& value)
{
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] == QLatin1Char('%')) {
            if (i + 1 >= value.size() || value[i + 1] != QLatin1Char('%'))
                return std::nullopt;
            ++i;
        }
        out += value[i];
    }
    return out;
}

// A word as sh reads it: its text after quote removal, and whether some
// character outside quotes (or an expansion inside double quotes) leaves
// it to the shell to interpret.
struct Word {
    QString text;
    bool interpreted = false;
    bool operator==(const Word& o) const { return text == o.text && interpreted == o.interpreted; }
};
using Command = std::vector<Word>;

// Enough of sh's reading for the scripts we write: blanks, new lines and
// ';', comments, single and double quotes, backslash.
std::optional<std::vector<Command>> readShell(const QString& script)
{
    static const QString special = QStringLiteral("$`*?[]{}~&|<>()!");
    std::vector<Command> commands;
    Command command;
    Word word;
    bool inWord = false;
    const auto endWord = [&] {
        if (inWord)
            command.push_back(word);
        word = Word();
        inWord = false;
    };
    const auto endCommand = [&] {
        endWord();
        if (!command.empty())
            commands.push_back(command);
        command.clear();
    };
    for (qsizetype i = 0; i < script.size(); ++i) {
        const QChar c = script[i];
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
            endWord();
        } else if (c == QLatin1Char('\n') || c == QLatin1Char(';')) {
            endCommand();
        } else if (c == QLatin1Char('#') && !inWord) {
            while (i + 1 < script.size() && script[i + 1] != QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('\'')) {
            const qsizetype close = script.indexOf(QLatin1Char('\''), i + 1);
            if (close < 0)
                return std::nullopt;
            word.text += script.mid(i + 1, close - i - 1);
            inWord = true;
            i = close;
        } else if (c == QLatin1Char('"')) {
            inWord = true;
            for (++i;; ++i) {
                if (i >= script.size())
                    return std::nullopt;
                const QChar d = script[i];
                if (d == QLatin1Char('"'))
                    break;
                if (d == QLatin1Char('$') || d == QLatin1Char('`'))
                    word.interpreted = true;
                if (d == QLatin1Char('\\') && i + 1 < script.size()
                    && QStringLiteral("$`\"\\\n").contains(script[i + 1]))
                    ++i;
                word.text += script[i];
            }
        } else if (c == QLatin1Char('\\')) {
            if (i + 1 >= script.size())
                return std::nullopt;
            ++i;
            if (script[i] != QLatin1Char('\n')) {
                word.text += script[i];
                inWord = true;
            }
        } else {
            if (special.contains(c))
                word.interpreted = true;
            word.text += c;
            inWord = true;
        }
    }
    endCommand();
    return commands;
}

// The script for ordinary paths with each path word replaced by the path
// it stands for.
std::vector<Command> expectedCommands(const QString& ordinaryScript, const QList<QPair<QString, QString>>& paths)
{
    std::optional<std::vector<Command>> commands = readShell(ordinaryScript);
    FUZZ_CHECK(commands.has_value());
    for (Command& command : *commands)
        for (Word& w : command)
            for (const auto& p : paths)
                if (w.text == p.first && !w.interpreted) {
                    w.text = p.second;
                    break;
                }
    return *commands;
}

int lineCount(const QByteArray& script)
{
    return int(script.count('\n'));
}

qsizetype nameStart(const QString& path)
{
    qsizetype i = path.size();
    while (i > 0 && !QStringLiteral("\\/:").contains(path[i - 1]))
        --i;
    return i;
}

// What a batch file cannot carry: a line break would split the line, a
// double quote would end the quoting.
bool batchCannotCarry(const QString& path)
{
    return path.contains(QLatin1Char('\r')) || path.contains(QLatin1Char('\n')) || path.contains(QLatin1Char('"'));
}

template <class F>
bool refused(F build)
{
    try {
        build();
        return false;
    } catch (const CommandError&) {
        return true;
    }
}

const QString OrdinaryCompiler = QStringLiteral("/opt/a68g/bin/a68g");
const QString OrdinarySource = QStringLiteral("/home/u/prog.a68");

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const size_t compilerLength = qMin<size_t>(data[0], size - 1);
    const QString compiler = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(compilerLength));
    const QString source = QString::fromUtf8(reinterpret_cast<const char*>(data + 1 + compilerLength),
                                             qsizetype(size - 1 - compilerLength));
    if (compiler.contains(QChar(0)) || source.contains(QChar(0)))
        return 0;

    // The pretty printer's output.
    const QString output = prettyOutputPath(source);
    const QString folder = source.left(nameStart(source));
    FUZZ_CHECK(output != source);
    FUZZ_CHECK(output.startsWith(folder) && nameStart(output) == folder.size());
    FUZZ_CHECK(output.endsWith(QLatin1String(".f")));
    {
        const QString name = source.mid(folder.size());
        const QString stem = output.mid(folder.size()).chopped(2);
        FUZZ_CHECK(name.startsWith(stem));
        const QString dropped = name.mid(stem.size());
        static const char* const extensions[] = {".a68", ".a68g", ".algol", ".algol68", ".algol68g"};
        bool known = dropped.isEmpty();
        for (const char* ext : extensions)
            known = known || dropped.compare(QLatin1String(ext), Qt::CaseInsensitive) == 0;
        FUZZ_CHECK(known);
    }

    // sh.
    for (const QString& path : {compiler, source}) {
        const QString value = scriptValue(ScriptDialect::Posix, path);
        FUZZ_CHECK(unquotePosix(value) == path);
    }
    {
        const QByteArray run = runScript(ScriptDialect::Posix, compiler, source, QString());
        FUZZ_CHECK(run.contains(scriptValue(ScriptDialect::Posix, source).toUtf8()));
        const std::optional<std::vector<Command>> read = readShell(QString::fromUtf8(run));
        FUZZ_CHECK(read.has_value());
        const QString ordinary = QString::fromUtf8(runScript(ScriptDialect::Posix, OrdinaryCompiler, OrdinarySource, QString()));
        FUZZ_CHECK(*read == expectedCommands(ordinary, {{OrdinaryCompiler, compiler}, {OrdinarySource, source}}));
    }
    {
        const QByteArray pretty = prettyScript(ScriptDialect::Posix, compiler, source);
        FUZZ_CHECK(pretty.contains(scriptValue(ScriptDialect::Posix, source).toUtf8()));
        const std::optional<std::vector<Command>> read = readShell(QString::fromUtf8(pretty));
        FUZZ_CHECK(read.has_value());
        const QString ordinary = QString::fromUtf8(prettyScript(ScriptDialect::Posix, OrdinaryCompiler, OrdinarySource));
        FUZZ_CHECK(*read == expectedCommands(ordinary, {{OrdinaryCompiler, compiler},
                                                        {OrdinarySource, source},
                                                        {OrdinarySource + QLatin1String(".bak"), source + QLatin1String(".bak")},
                                                        {prettyOutputPath(OrdinarySource), output}}));
    }

    // Batch: a path it cannot carry is refused; any other comes back whole
    // and adds no line.
    for (const QString& path : {compiler, source, output}) {
        if (batchCannotCarry(path)) {
            FUZZ_CHECK(refused([&] { scriptValue(ScriptDialect::Batch, path); }));
            continue;
        }
        FUZZ_CHECK(undoublePercent(scriptValue(ScriptDialect::Batch, path)) == path);
    }
    if (batchCannotCarry(compiler) || batchCannotCarry(source)) {
        FUZZ_CHECK(refused([&] { runScript(ScriptDialect::Batch, compiler, source, QString()); }));
        FUZZ_CHECK(refused([&] { prettyScript(ScriptDialect::Batch, compiler, source); }));
    } else {
        FUZZ_CHECK(lineCount(runScript(ScriptDialect::Batch, compiler, source, QString()))
                   == lineCount(runScript(ScriptDialect::Batch, OrdinaryCompiler, OrdinarySource, QString())));
        FUZZ_CHECK(lineCount(prettyScript(ScriptDialect::Batch, compiler, source))
                   == lineCount(prettyScript(ScriptDialect::Batch, OrdinaryCompiler, OrdinarySource)));
    }
    return 0;
}
