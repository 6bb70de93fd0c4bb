// The check runner: one job per check, which writes the text to a temporary
// file, runs `a68g --check` on it as a child process with a time bound, and
// removes what it made, whichever way the check ends.
#include "toolchain/checkrunner.h"

#include "core/commanderror.h"
#include "toolchain/a68grunner.h"
#include "toolchain/privatefolder.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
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
        const QString program = a68g.contains(QLatin1Char('/')) || a68g.contains(QLatin1Char('\\'))
                                    ? a68g
                                    : QStandardPaths::findExecutable(a68g);
        const QFileInfo info(program);
        if (a68g.isEmpty() || program.isEmpty() || !info.exists())
            return finish(failure(CheckStatus::Missing));
        if (info.isDir() || !info.isExecutable())
            return finish(failure(CheckStatus::NotExecutable));
        // a68g prefixes its messages with the name it was started as.
        m_programName = QFileInfo(a68g).fileName();
        if (!writeSource(documentPath))
            return finish(failure(CheckStatus::NoTemporaryFile));

        A68gInvocation invocation;
        // Absolute: a68g runs in another working folder. Symlinks stay as
        // they are, for the name.
        invocation.program = info.absoluteFilePath();
        // An absolute path never starts with '-', which a68g would take for
        // an option.
        invocation.arguments = QStringList{QStringLiteral("--check"), m_sourcePath};
        invocation.standardOutput.wiring = OutputWiring::Capture;
        invocation.standardError.wiring = OutputWiring::Capture;
        // What a68g prints must depend on the text alone. The private folder
        // as working folder and home also catches any file a68g writes there
        // (a run writes .Random.seed; --check writes none).
        invocation.environment = A68gEnvironment::Clean;
        invocation.home = m_private->path();
        invocation.workingFolder = m_private->path();
        invocation.timeout = timeout;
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
        try {
            m_private = std::make_unique<QTemporaryDir>(privateFolder() + QStringLiteral("/check-XXXXXX"));
        } catch (const CommandError&) {
            return false;
        }
        if (!m_private->isValid())
            return false;
        if (!documentPath.isEmpty()) {
            // Hidden, and made exclusively under a random name: it cannot
            // clash with the user's files or with another check. Registered
            // in the private folder, so that a start after a kill removes it.
            auto beside = std::make_unique<RegisteredFile>(QFileInfo(documentPath).absolutePath(),
                                                           QStringLiteral(".zorvik-check-"), QStringLiteral(".a68"));
            if (!beside->path().isEmpty() && writeAll(beside->path())) {
                m_sourcePath = beside->path();
                m_besideFile = std::move(beside);
                return true;
            }
        }
        const QString inside = m_private->filePath(QStringLiteral("check.a68"));
        if (!writeAll(inside))
            return false;
        m_sourcePath = inside;
        return true;
    }

    bool writeAll(const QString& path) const
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(m_text) == m_text.size() &&
               file.flush();
    }

    void a68gEnded(const A68gOutcome& outcome)
    {
        CheckResult result;
        const QByteArray out = hideSourceName(outcome.standardOutput);
        const QByteArray err = hideSourceName(outcome.standardError);
        result.output = out + err;
        result.exitCode = outcome.exitCode;
        switch (outcome.ending) {
        case A68gOutcome::Ending::FailedToStart: return finish(failure(CheckStatus::FailedToStart));
        case A68gOutcome::Ending::TimedOut: result.status = CheckStatus::TimedOut; break;
        case A68gOutcome::Ending::Crashed:
        case A68gOutcome::Ending::Killed: result.status = CheckStatus::Crashed; break;
        case A68gOutcome::Ending::Exited:
            // a68g 3.1.2 prints everything on stdout; later versions send
            // the diagnostics to stderr.
            result.diagnostics = parseA68gDiagnostics(out, m_programName, m_text) +
                                 parseA68gDiagnostics(err, m_programName, m_text);
            for (A68gDiagnostic& d : result.diagnostics)
                if (d.file == m_sourcePath)
                    d.file.clear();
            break;
        }
        finish(result);
    }

    // a68g does not print the name of the file it checks, but should it
    // ever (a message about the file itself), the user must see the
    // document's name, or none for a document without one.
    QByteArray hideSourceName(QByteArray bytes) const
    {
        const QByteArray documentName = m_documentPath.isEmpty() ? QByteArray() : m_documentPath.toUtf8();
        bytes.replace(m_sourcePath.toUtf8(), documentName);
        bytes.replace(QFileInfo(m_sourcePath).fileName().toUtf8(),
                      m_documentPath.isEmpty() ? QByteArray() : QFileInfo(m_documentPath).fileName().toUtf8());
        return bytes;
    }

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
        m_besideFile.reset();
        m_private.reset();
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
    QString m_programName;
    QString m_sourcePath;
    std::unique_ptr<QTemporaryDir> m_private;  // working folder and home of a68g
    std::unique_ptr<RegisteredFile> m_besideFile;  // the text beside the document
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
