// The check runner: one job per check, which writes the text to a temporary
// file, runs `a68g --check` on it as a child process with a time bound, and
// removes what it made, whichever way the check ends.
#include "toolchain/checkrunner.h"

#include "toolchain/a68gprogram.h"
#include "toolchain/a68groom.h"
#include "toolchain/a68grunner.h"
#include "toolchain/sourcecopy.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>
#include <functional>
#include <memory>

// A job lives from start() until its result has been handed over, or, once
// cancelled, until its a68g has ended; then it removes its files.
class CheckRunner::Job : public QObject {
public:
    using Done = std::function<void(Job*, const CheckResult&)>;

    Job(QObject* parent, Done done) : QObject(parent), m_done(std::move(done))
    {
        connect(&m_runner, &A68gRunner::finished, this, &Job::a68gEnded);
    }

    // The runner goes first and takes a68g with it; then the files.
    ~Job() override = default;

    Job(const Job&) = delete;
    Job& operator=(const Job&) = delete;

    void launch(const QString& a68g, const QByteArray& text, const QString& documentPath,
                std::chrono::milliseconds timeout)
    {
        m_text = text;
        m_documentPath = documentPath;
        const A68gRoom room = a68gRoomFor(text);
        m_timeout = timeout + room.extraTime;
        const A68gProgram program = findA68g(a68g);
        if (program.problem == A68gProgram::Problem::Missing)
            return finish(failure(CheckStatus::Missing));
        if (program.problem == A68gProgram::Problem::NotExecutable)
            return finish(failure(CheckStatus::NotExecutable));
        m_programName = program.name;
        if (!writeSource(documentPath))
            return finish(failure(CheckStatus::NoTemporaryFile));

        A68gInvocation invocation;
        // Absolute: a68g runs in another working folder.
        invocation.program = program.path;
        // An absolute path never starts with '-', which a68g would take for
        // an option.
        invocation.arguments = QStringList{QStringLiteral("--check")} + room.arguments() + QStringList{m_sourcePath};
        invocation.stackBytes = room.stackBytes;
        invocation.standardOutput.wiring = OutputWiring::Capture;
        invocation.standardError.wiring = OutputWiring::Capture;
        // What a68g prints must depend on the text alone. The private folder
        // as working folder and home also catches any file a68g writes there
        // (a run writes .Random.seed; --check writes none).
        invocation.environment = A68gEnvironment::Clean;
        invocation.home = m_copy->privatePath();
        invocation.workingFolder = m_copy->privatePath();
        invocation.timeout = m_timeout;
        m_runner.start(invocation);
    }

    // The result will not be wanted: end a68g and go once it has ended.
    void abandon()
    {
        m_done = nullptr;
        if (m_finished || !m_runner.isRunning())
            deleteLater();
        else
            m_runner.kill();
    }

private:
    // The text goes beside the document, so that a68g, which looks for
    // included files in the folder of the file that includes them, finds
    // them there. A document with no name yet, or a folder that takes no
    // new file, gets the private folder instead, where includes are not
    // found (a68g then reports them missing).
    bool writeSource(const QString& documentPath)
    {
        m_copy = std::make_unique<SourceCopy>();
        if (!m_copy->write(m_text, documentPath, QStringLiteral("check")))
            return false;
        m_sourcePath = m_copy->path();
        return true;
    }

    void a68gEnded(const A68gOutcome& outcome)
    {
        CheckResult result;
        const QByteArray out = hideSourceName(outcome.standardOutput);
        const QByteArray err = hideSourceName(outcome.standardError);
        result.output = out + err;
        result.exitCode = outcome.exitCode;
        result.timeout = m_timeout;
        switch (outcome.ending) {
        case A68gOutcome::Ending::FailedToStart: return finish(failure(CheckStatus::FailedToStart));
        case A68gOutcome::Ending::TimedOut: result.status = CheckStatus::TimedOut; break;
        case A68gOutcome::Ending::Crashed:
        case A68gOutcome::Ending::Killed: result.status = CheckStatus::Crashed; break;
        case A68gOutcome::Ending::Exited: {
            A68gCheckReading reading = readA68gCheck(out, err, m_programName, m_text);
            result.diagnostics = std::move(reading.diagnostics);
            result.unread = std::move(reading.unread);
            for (A68gDiagnostic& d : result.diagnostics)
                if (d.file == m_sourcePath)
                    d.file.clear();
            break;
        }
        }
        finish(result);
    }

    // a68g does not print the name of the file it checks, but should it
    // ever (a message about the file itself), the user must see the
    // document's name, or none for a document without one.
    QByteArray hideSourceName(const QByteArray& bytes) const { return m_copy->hideName(bytes, m_documentPath); }

    static CheckResult failure(CheckStatus status)
    {
        CheckResult result;
        result.status = status;
        return result;
    }

    void finish(const CheckResult& result)
    {
        if (m_finished)
            return;
        m_finished = true;
        // a68g has ended (or never began): its files can go now.
        m_copy.reset();
        if (!m_done) {
            deleteLater();
            return;
        }
        // Later, so that the result never arrives inside start().
        QTimer::singleShot(0, this, [this, result] {
            if (m_done)
                m_done(this, result);
        });
    }

    Done m_done;
    QByteArray m_text;
    QString m_documentPath;
    std::chrono::milliseconds m_timeout{0};
    QString m_programName;
    QString m_sourcePath;
    std::unique_ptr<SourceCopy> m_copy;  // the text, and a68g's working folder and home
    // After the files, so that it goes before them.
    A68gRunner m_runner;
    bool m_finished = false;
};

CheckRunner::CheckRunner(QObject* parent) : QObject(parent)
{
    qRegisterMetaType<CheckResult>();
}

CheckRunner::~CheckRunner() = default;

void CheckRunner::start(const QString& a68g, const QByteArray& text, const QString& documentPath,
                        std::chrono::milliseconds timeout)
{
    cancel();
    m_job = new Job(this, [this](Job* job, const CheckResult& result) { jobDone(job, result); });
    m_job->launch(a68g, text, documentPath, timeout);
}

void CheckRunner::cancel()
{
    if (!m_job)
        return;
    Job* job = m_job;
    m_job = nullptr;
    job->abandon();
}

bool CheckRunner::isRunning() const
{
    return m_job != nullptr;
}

CheckResult CheckRunner::waitForResult()
{
    CheckResult result;
    if (!isRunning())
        return result;
    QEventLoop loop;
    connect(this, &CheckRunner::finished, &loop, [&](const CheckResult& r) {
        result = r;
        loop.quit();
    });
    loop.exec();
    return result;
}

void CheckRunner::jobDone(Job* job, const CheckResult& result)
{
    if (job != m_job)
        return;
    m_job = nullptr;
    job->deleteLater();
    emit finished(result);
}
