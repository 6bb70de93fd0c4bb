// What another a68g printed for the programs of a fixture folder
// (tests/fixtures/a68g-VERSION, made by its record.sh), for the tests that
// read those outputs as if that a68g ran now.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

struct RecordedOutputs {
    QByteArray program;
    QByteArray standardOutput;
    QByteArray standardError;
    int status = -1;
    QByteArray input;    // debug/: the monitor's commands
    QStringList options; // run/: the options it ran with, beyond --backtrace
    QByteArray pretty;   // pretty/: the file it wrote; empty for none
};

inline QString recordedFolder(const QString& version = QStringLiteral("3.5.9"))
{
    return QStringLiteral(ZORVIK_FIXTURES_DIR "/a68g-") + version;
}

// The names of the programs of one kind: "check", "run", "debug", "pretty".
inline QStringList recordedNames(const QString& kind, const QString& version = QStringLiteral("3.5.9"))
{
    QStringList names;
    for (const QString& file : QDir(recordedFolder(version) + QLatin1Char('/') + kind)
                                   .entryList({QStringLiteral("*.a68")}, QDir::Files, QDir::Name))
        names << file.chopped(4);
    return names;
}

inline QByteArray recordedFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// One program's outputs; `folder` takes the place of the one it ran in,
// which a68g names for an included file.
inline RecordedOutputs recordedOutputs(const QString& kind, const QString& name, const QString& folder = QString(),
                                       const QString& version = QStringLiteral("3.5.9"))
{
    const QString base = recordedFolder(version) + QLatin1Char('/') + kind + QLatin1Char('/') + name;
    const auto place = [&](QByteArray bytes) { return bytes.replace("@FOLDER@/p", folder.toUtf8()); };
    RecordedOutputs r;
    r.program = recordedFile(base + QStringLiteral(".a68"));
    r.standardOutput = place(recordedFile(base + QStringLiteral(".out")));
    r.standardError = place(recordedFile(base + QStringLiteral(".err")));
    bool ok = false;
    r.status = recordedFile(base + QStringLiteral(".status")).trimmed().toInt(&ok);
    if (!ok)
        r.status = -1;
    r.input = recordedFile(base + QStringLiteral(".in"));
    r.options = QString::fromUtf8(recordedFile(base + QStringLiteral(".options")).trimmed())
                    .split(QLatin1Char(' '), Qt::SkipEmptyParts);
    r.pretty = recordedFile(base + QStringLiteral(".f"));
    return r;
}

// A row name of the hints' table as the fixture files are named: lower
// case, ; ( ) [ ] spelt out, an apostrophe dropped, every other run of
// characters one '-'.
inline QString recordedName(const char* row)
{
    QByteArray out;
    bool dash = false;
    for (const char* p = row; *p; ++p) {
        const char c = *p;
        const char* word = c == ';'               ? "semicolon"
                           : c == '(' || c == ')' ? "paren"
                           : c == '[' || c == ']' ? "bracket"
                                                  : nullptr;
        if (c == '\'')
            continue;
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!word && !letter) {
            dash = true;
            continue;
        }
        if (dash && !out.isEmpty())
            out += '-';
        dash = false;
        if (word) {
            out += word;
            dash = true;
        } else {
            out += char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        }
    }
    return QString::fromLatin1(out);
}
