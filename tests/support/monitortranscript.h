// A session with a68g's monitor recorded in tests/monitor, for the tests
// that read the monitor without a68g (tools/record_monitor.py records
// them: NAME.a68 the program, NAME.in the commands, NAME.out all a68g
// printed, NAME.plain and NAME.plainerr a plain run's output).
#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

inline QByteArray monitorFixture(const QString& file)
{
    QFile f(QStringLiteral(ZORVIK_MONITOR_DIR "/") + file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The session cut at the monitor's prompts: the start, then each answer
// with its prompt, then what came after the last prompt.
struct Transcript {
    QByteArray source;
    QByteArray start;
    QList<QByteArray> answers;
    QByteArray ending;
    QByteArray plain;

    // `fake`: the prompts, counted from 0 at the first, that the program
    // printed itself.
    explicit Transcript(const QString& name, const QList<int>& fake = {})
        : source(monitorFixture(name + QStringLiteral(".a68"))), plain(monitorFixture(name + QStringLiteral(".plain")))
    {
        static constexpr char Prompt[] = "(a68g) ";
        const QByteArray out = monitorFixture(name + QStringLiteral(".out"));
        QList<QByteArray> pieces;
        qsizetype from = 0;
        int prompt = 0;
        for (qsizetype at = out.indexOf(Prompt); at >= 0; at = out.indexOf(Prompt, at + 1)) {
            if (fake.contains(prompt++))
                continue;
            pieces << out.mid(from, at + 7 - from);
            from = at + 7;
        }
        ending = out.mid(from);
        start = pieces.value(0);
        answers = pieces.mid(1);
    }
};
