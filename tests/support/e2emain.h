// What every end-to-end test program shares: its main, with a real X server
// of its own (Xvfb) started before the application, the display's name for
// the tests, their common skip, and xdotool to drive other processes'
// windows. A test program ends with
//
//   ZORVIK_E2E_MAIN(TestClass, QApplication, "needs Linux with Xvfb and xterm",
//                   E2eSetUp().set(TerminalOverrideVariable, "xterm"))
//
// and keeps its test class inside `#ifdef Q_OS_LINUX`: elsewhere the main
// only reports the reason and ends with E2eSkipped, which ctest counts as a
// skip.
#pragma once

#include <QtGlobal>

#include <cstdio>

inline constexpr int E2eSkipped = 77;

#ifdef Q_OS_LINUX

#include "xvfb.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTest>
#include <memory>
#include <utility>
#include <vector>

struct E2eSetUp {
    bool xServer = true;
    std::vector<std::pair<const char*, const char*>> environment;
    const char* otherRoleOption = nullptr;
    int (*otherRole)(int argc, char** argv) = nullptr;

    // For a test that starts a desktop session of its own.
    E2eSetUp& withoutXServer()
    {
        xServer = false;
        return *this;
    }
    // Set before the application: what the IDE in this process reads (the
    // terminal Run starts, say).
    E2eSetUp& set(const char* name, const char* value)
    {
        environment.emplace_back(name, value);
        return *this;
    }
    // A program that starts itself again in another role (the IDE a test
    // drives, say): started with `option` alone, it runs `role` instead of
    // the tests, with no X server of its own.
    E2eSetUp& withRole(const char* option, int (*role)(int argc, char** argv))
    {
        otherRoleOption = option;
        otherRole = role;
        return *this;
    }
};

// ":N" of the Xvfb that main started; empty when none runs.
inline QString& e2eDisplay()
{
    static QString display;
    return display;
}

// For init() or initTestCase(): nothing of an end-to-end test runs without
// an X server.
#define E2E_REQUIRE_DISPLAY()                                                                                          \
    do {                                                                                                               \
        if (e2eDisplay().isEmpty())                                                                                    \
            QSKIP("Xvfb could not be started");                                                                        \
    } while (false)

// xdotool's output, trimmed; empty when it failed or took too long.
inline QString xdotool(const QStringList& arguments)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), arguments);
    if (!p.waitForFinished(20000)) {
        p.kill();
        p.waitForFinished();
        return QString();
    }
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

template <class Test, class App>
int runE2eTests(int argc, char** argv, const E2eSetUp& setUp)
{
    if (setUp.otherRole && argc == 2 && qstrcmp(argv[1], setUp.otherRoleOption) == 0)
        return setUp.otherRole(argc, argv);
    std::unique_ptr<Xvfb> xvfb;
    if (setUp.xServer) {
        xvfb = std::make_unique<Xvfb>();
        e2eDisplay() = xvfb->display();
    }
    for (const auto& [name, value] : setUp.environment)
        qputenv(name, value);
    // The application goes before the server.
    App app(argc, argv);
    Test test;
    return QTest::qExec(&test, argc, argv);
}

#define ZORVIK_E2E_MAIN(Test, App, whyNotHere, setUp)                                                                  \
    int main(int argc, char** argv) { return runE2eTests<Test, App>(argc, argv, setUp); }

#else

#define ZORVIK_E2E_MAIN(Test, App, whyNotHere, setUp)                                                                  \
    int main()                                                                                                         \
    {                                                                                                                  \
        std::puts("SKIP: " whyNotHere);                                                                                \
        return E2eSkipped;                                                                                             \
    }

#endif
