// `zorvik --check FILE`: its arguments, the system from a68.ini or PATH,
// one check with the window's runner, the GNU lines and the exit status.
#include "app/checkcommand.h"

#include "core/commanderror.h"
#include "core/settingsfile.h"
#include "text/diagnostichints.h"
#include "document/loadrules.h"
#include "toolchain/checkreport.h"
#include "toolchain/checkrunner.h"
#include "toolchain/featuresystem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

void print(std::FILE* stream, const QString& line)
{
    std::fputs(line.toUtf8().constData(), stream);
    std::fputc('\n', stream);
}

CheckExit notRun(std::FILE* err, const QString& reason)
{
    print(err, QStringLiteral("zorvik: ") + reason);
    return CheckExit::NotRun;
}

}  // namespace

CheckExit runCheckCommand(QStringList arguments, std::FILE* out, std::FILE* err)
{
    const bool hints = arguments.removeAll(QLatin1String(NoHintsOption)) == 0;
    if (arguments.size() != 1 || arguments[0].isEmpty())
        return notRun(err, QStringLiteral("usage: zorvik --check FILE"));
    const QString file = arguments[0];

    QString a68g;
    try {
        if (const std::optional<Settings> settings = readSettingsFile(QDir::currentPath()))
            a68g = settings->a68Compiler;
    } catch (const CommandError& e) {
        return notRun(err, e.message());
    }
    // None anywhere: the name, so that the report says what was looked for.
    a68g = featureSystem(a68g).path;
    if (a68g.isEmpty())
        a68g = QLatin1String(PathA68gName);

    // Open's rules: a pipe would block, a device never end, and what the
    // editor could not hold is not checked either. A folder keeps its words below.
    try {
        if (!QFileInfo(file).isDir()) {
            requireRegularFile(file);
            checkLoadSize(file, QFileInfo(file).size(), measuredLimits(LoadLimits{}));
        }
    } catch (const CommandError& e) {
        return notRun(err, e.message());
    }

    QFile source(file);
    if (QFileInfo(file).isDir() || !source.open(QIODevice::ReadOnly))
        return notRun(err, QStringLiteral("cannot read \"") + file + QStringLiteral("\": ") +
                               (QFileInfo(file).isDir() ? QStringLiteral("it is a folder") : source.errorString()));
    const QByteArray text = source.readAll();
    source.close();

    CheckRunner runner;
    runner.start(a68g, text, QFileInfo(file).absoluteFilePath());
    const CheckResult result = runner.waitForResult();

    const DiagnosticReport report = checkReport(result, a68g, CheckRunner::DefaultTimeout);
    if (result.status != CheckStatus::Checked)
        return notRun(err, report.note ? report.note->text : QStringLiteral("the check could not run"));
    const QList<std::optional<DiagnosticHint>> notes =
        hints ? hintsFor(report.diagnostics, text) : QList<std::optional<DiagnosticHint>>();
    for (qsizetype i = 0; i < report.diagnostics.size(); ++i) {
        print(out, gnuLine(file, report.diagnostics[i]));
        if (i < notes.size() && notes[i])
            print(out, gnuNote(file, report.diagnostics[i], *notes[i]));
    }
    if (report.note && report.note->kind == NoteKind::Problem) {
        // What a68g said was not read: whether it refused the program is not known.
        if (!result.unread.isEmpty() && !hasError(report.diagnostics)) {
            std::fflush(out);
            return notRun(err, report.note->text);
        }
        // a68g refused the program without saying where.
        A68gDiagnostic whole;
        whole.message = report.note->text;
        print(out, gnuLine(file, whole));
        return CheckExit::Errors;
    }
    std::fflush(out);
    return hasError(report.diagnostics) ? CheckExit::Errors : CheckExit::Clean;
}

int checkCommandMain(int argc, char* argv[], const QStringList& arguments)
{
    QCoreApplication app(argc, argv);
    const CheckExit exit = runCheckCommand(arguments, stdout, stderr);
    std::fflush(stdout);
    std::fflush(stderr);
    return int(exit);
}
