// The two sides of an end-to-end accessibility test: a child process that
// answers each command with one marked line (the IDE in its test role, or
// the screen reader's stand-in, atspi_probe.py), the Python that has the
// AT-SPI bindings, and a look into the reader's tree of the window.
#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QSocketNotifier>
#include <QString>

#include <cstdio>
#include <functional>

// A child that answers each command line with one line that starts with
// `mark`; other lines are passed over, so that nothing a library writes to
// standard output is taken for an answer.
class Talker {
public:
    QProcess process;
    QByteArray mark;

    explicit Talker(const QByteArray& answerMark) : mark(answerMark) {}

    bool start(const QString& program, const QStringList& args, const QProcessEnvironment& env)
    {
        process.setProcessEnvironment(env);
        process.setStandardErrorFile(QProcess::nullDevice());
        process.start(program, args);
        return process.waitForStarted(10000);
    }
    // The next answer, without its mark; empty when none comes in a minute.
    QByteArray readLine()
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 60000) {
            while (process.canReadLine()) {
                const QByteArray line = process.readLine().trimmed();
                if (line.startsWith(mark))
                    return line.mid(mark == "{" ? 0 : mark.size());
            }
            if (process.state() != QProcess::Running)
                break;
            process.waitForReadyRead(1000);
        }
        return QByteArray();
    }
    QByteArray ask(const QByteArray& command)
    {
        process.write(command + '\n');
        return readLine();
    }
    QJsonObject askJson(const QByteArray& command) { return QJsonDocument::fromJson(ask(command)).object(); }
    ~Talker()
    {
        process.closeWriteChannel();
        if (!process.waitForFinished(5000)) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
};

inline QString python()
{
    // Debian's interpreter, which has the GObject bindings, whatever else
    // is first on the PATH.
    const QString debian = QStandardPaths::findExecutable(QStringLiteral("python3"), {QStringLiteral("/usr/bin")});
    return debian.isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("python3")) : debian;
}

inline bool treeHas(const QJsonArray& tree, const QString& role, const QString& name)
{
    for (const QJsonValue& node : tree)
        if (node[0].toString() == role && (name.isEmpty() || node[1].toString() == name))
            return true;
    return false;
}

// What marks the IDE role's answers on its standard output.
inline constexpr char AnswerMark[] = "@ ";

// The IDE role's side: says "ready", then answers each command line of
// standard input ("COMMAND ARGUMENT") with `answer`'s line, until the
// input ends. Returns the event loop's code, or 3 without an input.
inline int answerCommands(const std::function<QByteArray(const QByteArray& command, const QByteArray& argument)>& answer)
{
    const auto reply = [](const QByteArray& line) {
        std::fputs(AnswerMark, stdout);
        std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    };
    reply("ready");
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly))
        return 3;
    QSocketNotifier notifier(0, QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, [&] {
        const QByteArray line = in.readLine().trimmed();
        if (line.isEmpty() && in.atEnd()) {
            QCoreApplication::quit();
            return;
        }
        const int space = line.indexOf(' ');
        reply(answer(space < 0 ? line : line.left(space), line.mid(space + 1)));
    });
    return QCoreApplication::exec();
}
