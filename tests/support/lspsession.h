// A client of the language server for the tests and the benchmark: the
// real executable started with --lsp, messages framed and sent over its
// standard input, what it writes read back and parsed, each wait bounded.
// And a way to compare an answer with the part of it a test cares about.
#pragma once

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <functional>

// Whether `actual` holds `pattern`: every key of a pattern object with a
// value that holds the pattern's (a key whose pattern is "<absent>" must
// be missing), arrays of the same length element by element (a pattern
// array ending in "..." only starts the actual one), other values equal.
// `why` says where they part.
inline bool jsonHolds(const QJsonValue& actual, const QJsonValue& pattern, QString* why, const QString& at = QString())
{
    const auto fail = [&](const QString& what) {
        if (why)
            *why = (at.isEmpty() ? QStringLiteral("(top)") : at) + QStringLiteral(": ") + what;
        return false;
    };
    if (pattern.isObject()) {
        if (!actual.isObject())
            return fail(QStringLiteral("not an object"));
        const QJsonObject a = actual.toObject();
        const QJsonObject p = pattern.toObject();
        for (auto it = p.begin(); it != p.end(); ++it) {
            if (it.value() == QLatin1String("<absent>")) {
                if (a.contains(it.key()))
                    return fail(QStringLiteral("\"%1\" is there").arg(it.key()));
                continue;
            }
            if (!a.contains(it.key()))
                return fail(QStringLiteral("no \"%1\"").arg(it.key()));
            if (!jsonHolds(a.value(it.key()), it.value(), why, at + QLatin1Char('.') + it.key()))
                return false;
        }
        return true;
    }
    if (pattern.isArray()) {
        const QJsonArray a = actual.toArray();
        QJsonArray p = pattern.toArray();
        const bool prefix = !p.isEmpty() && p.last() == QLatin1String("...");
        if (prefix)
            p.removeLast();
        if (!actual.isArray() || (prefix ? a.size() < p.size() : a.size() != p.size()))
            return fail(QStringLiteral("%1 elements, not %2")
                            .arg(actual.isArray() ? QString::number(a.size()) : QStringLiteral("no array"))
                            .arg(p.size()));
        for (qsizetype i = 0; i < p.size(); ++i)
            if (!jsonHolds(a[i], p[i], why, at + QStringLiteral("[%1]").arg(i)))
                return false;
        return true;
    }
    if (actual != pattern)
        return fail(QStringLiteral("%1, not %2")
                        .arg(QString::fromUtf8(QJsonDocument(QJsonArray{actual}).toJson(QJsonDocument::Compact)),
                             QString::fromUtf8(QJsonDocument(QJsonArray{pattern}).toJson(QJsonDocument::Compact))));
    return true;
}

inline QByteArray compactJson(const QJsonValue& v)
{
    return QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact).chopped(1).mid(1);
}

class LspSession {
public:
    static constexpr int Wait = 30000;

    LspSession(const QString& program, const QString& folder, const QProcessEnvironment& env,
               const QStringList& arguments = {QStringLiteral("--lsp")})
    {
        m_process.setProcessEnvironment(env);
        if (!folder.isEmpty())
            m_process.setWorkingDirectory(folder);
        m_process.start(program, arguments);
        m_process.waitForStarted(Wait);
    }
    ~LspSession()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(Wait);
        }
    }

    void sendRaw(const QByteArray& bytes)
    {
        m_process.write(bytes);
        m_process.waitForBytesWritten(Wait);
    }
    static QByteArray framed(const QJsonObject& message)
    {
        QJsonObject m = message;
        m.insert(QStringLiteral("jsonrpc"), QStringLiteral("2.0"));
        const QByteArray body = QJsonDocument(m).toJson(QJsonDocument::Compact);
        return "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    }
    void send(const QJsonObject& message) { sendRaw(framed(message)); }
    int request(const QString& method, const QJsonValue& params = QJsonValue::Undefined)
    {
        const int id = m_nextId++;
        QJsonObject m{{QStringLiteral("id"), id}, {QStringLiteral("method"), method}};
        if (!params.isUndefined())
            m.insert(QStringLiteral("params"), params);
        send(m);
        return id;
    }
    void notify(const QString& method, const QJsonValue& params = QJsonObject())
    {
        send(QJsonObject{{QStringLiteral("method"), method}, {QStringLiteral("params"), params}});
    }
    void closeInput() { m_process.closeWriteChannel(); }

    // The next message the server sends, or an empty object once `ms`
    // have passed (or the server has ended).
    QJsonObject next(int ms = Wait)
    {
        QElapsedTimer t;
        t.start();
        for (;;) {
            const qsizetype end = m_buffer.indexOf("\r\n\r\n");
            if (end >= 0) {
                const QByteArray header = m_buffer.left(end);
                const qsizetype colon = header.indexOf(':');
                const qsizetype length = header.mid(colon + 1).trimmed().toLongLong();
                if (m_buffer.size() >= end + 4 + length) {
                    const QJsonObject m = QJsonDocument::fromJson(m_buffer.mid(end + 4, length)).object();
                    m_buffer.remove(0, end + 4 + length);
                    received.append(m);
                    return m;
                }
            }
            const qint64 left = ms - t.elapsed();
            if (left <= 0)
                return {};
            if (!m_process.waitForReadyRead(int(left)) && m_process.state() == QProcess::NotRunning
                && m_process.bytesAvailable() == 0)
                return {};
            m_buffer += m_process.readAllStandardOutput();
        }
    }
    // The next message `match` takes; the ones before it are passed over.
    QJsonObject waitFor(const std::function<bool(const QJsonObject&)>& match, int ms = Wait)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            const QJsonObject m = next(int(ms - t.elapsed()));
            if (m.isEmpty())
                return {};
            if (match(m))
                return m;
        }
        return {};
    }
    QJsonObject response(int id, int ms = Wait)
    {
        return waitFor([id](const QJsonObject& m) { return !m.contains(QLatin1String("method")) && m.value(QLatin1String("id")) == id; },
                       ms);
    }
    QJsonObject notification(const QString& method, int ms = Wait)
    {
        return waitFor([&](const QJsonObject& m) { return m.value(QLatin1String("method")) == method; }, ms);
    }

    // initialize and initialized, with these capabilities and options.
    QJsonObject initialize(const QJsonObject& capabilities, const QJsonValue& options = QJsonValue::Undefined)
    {
        QJsonObject params{{QStringLiteral("processId"), QJsonValue::Null},
                           {QStringLiteral("rootUri"), QJsonValue::Null},
                           {QStringLiteral("capabilities"), capabilities}};
        if (!options.isUndefined())
            params.insert(QStringLiteral("initializationOptions"), options);
        const QJsonObject answer = response(request(QStringLiteral("initialize"), params));
        notify(QStringLiteral("initialized"));
        return answer;
    }

    // The exit status, or -1 when it did not end within `ms` (or crashed).
    int waitForExit(int ms = Wait)
    {
        if (!m_process.waitForFinished(ms) && m_process.state() != QProcess::NotRunning)
            return -1;
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }
    bool running() const { return m_process.state() != QProcess::NotRunning; }
    qint64 processId() const { return m_process.processId(); }
    QByteArray standardError() { return m_process.readAllStandardError(); }

    QList<QJsonObject> received;  // every message read, in order

private:
    QProcess m_process;
    QByteArray m_buffer;
    int m_nextId = 1;
};
