// The language server with a real client: Debian's Neovim (0.7), headless,
// runs tests/lsp/neovim_client.lua, which starts `zorvik --lsp` through
// Neovim's own LSP client, opens a program with a mistake and checks the
// diagnostic, a completion, a hover, a declaration, the quick fix applied
// by the client, the diagnostic gone after the edit, the place of a later
// edit after non-ASCII text, and the server's shutdown.
#include "e2emain.h"

#ifdef Q_OS_LINUX

#include "testutil.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class TestE2eLsp : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (a68g().isEmpty())
            QSKIP("a68g is not installed");
        if (QStandardPaths::findExecutable(QStringLiteral("nvim")).isEmpty())
            QSKIP("Neovim is not installed (tools/setup.sh installs it)");
    }

    void neovimDrivesTheServer()
    {
        QTemporaryDir dir;
        const QString program = dir.filePath(QStringLiteral("count.a68"));
        QVERIFY(writeFile(program, "BEGIN\n"
                                   "  INT count := 3;\n"
                                   "  PROC twice = (INT n) INT: 2 * n;\n"
                                   "  print ((\"Gr\xc3\xbc\xc3\x9f" "e \xf0\x9d\x84\x9e\", count, new line))\n"
                                   "  print (twice (count))\n"
                                   "END\n"));
        const QString report = dir.filePath(QStringLiteral("report.txt"));
        QProcess nvim;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZORVIK_EXECUTABLE"), QStringLiteral(ZORVIK_EXECUTABLE));
        env.insert(QStringLiteral("ZORVIK_PROGRAM"), program);
        env.insert(QStringLiteral("ZORVIK_REPORT"), report);
        // Neovim's own files (its log, shada, swap) stay in the test's folder.
        env.insert(QStringLiteral("HOME"), dir.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_STATE_HOME"), dir.filePath(QStringLiteral("state")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), dir.filePath(QStringLiteral("cache")));
        nvim.setProcessEnvironment(env);
        nvim.setWorkingDirectory(dir.path());
        nvim.setProcessChannelMode(QProcess::MergedChannels);
        nvim.start(QStringLiteral("nvim"), {QStringLiteral("--headless"), QStringLiteral("-u"), QStringLiteral("NONE"),
                                            QStringLiteral("-n"), QStringLiteral("-c"),
                                            QStringLiteral("luafile ") + QStringLiteral(NEOVIM_CLIENT)});
        const bool ended = nvim.waitForFinished(240000);
        if (!ended)
            nvim.kill();
        const QByteArray steps = readAll(report);
        QVERIFY2(ended, ("Neovim did not end; its steps so far:\n" + steps).constData());
        QVERIFY2(nvim.exitStatus() == QProcess::NormalExit && nvim.exitCode() == 0,
                 ("Neovim's steps:\n" + steps + "\nits output:\n" + nvim.readAll()).constData());
        QVERIFY2(!steps.contains("FAIL") && steps.contains("ok server stopped"), steps.constData());
    }
};

#endif

ZORVIK_E2E_MAIN(TestE2eLsp, QCoreApplication, "needs Linux with Neovim", E2eSetUp().withoutXServer())

#include "tst_e2e_lsp.moc"
