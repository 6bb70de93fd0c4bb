// One start of a68g, or of a script that runs it, as a value: what runs,
// where, what it reads and where what it prints goes, and which
// environment it gets. A68gRunner starts it.
#pragma once

#include <QString>
#include <QStringList>
#include <chrono>

// Where one of the program's output channels goes.
enum class OutputWiring {
    Discard,  // the null device
    Capture,  // kept, and handed over with the outcome
    File,     // into `file`, never a pipe: one that fills up would stall a68g
    Stream,   // read as it comes and handed on piece by piece (A68gRunner::output)
    // Standard error only: wherever standard output goes, in the order the
    // program writes the two (a68g's report goes to one or the other by
    // version).
    WithOutput,
};

// Where standard input comes from.
enum class InputWiring {
    File,  // `inputFile`, or the null device when that is empty
    Pipe,  // what A68gRunner::write() sends, until closeInput()
};

struct OutputChannel {
    OutputWiring wiring = OutputWiring::Discard;
    QString file;  // for File
};

enum class A68gEnvironment {
    // The IDE's own, as a program the user starts gets it.
    Inherit,
    // Without A68G_OPTIONS and with `home` as HOME, so that what a68g
    // prints depends on the text alone: the options (in the environment,
    // in $HOME/.a68g, which a68g creates when missing, or in .a68grc in the
    // working folder) could drop warnings or change the format.
    Clean,
};

// What ending the program ends with it.
enum class EndReach {
    // Its process group: what it starts, unless that leaves the group.
    Group,
    // All it starts, however that detaches itself (a session of its own,
    // a process left in the background), also when the program ends by
    // itself: it runs under the IDE's keeper, where there is one.
    Everything,
};

struct A68gInvocation {
    QString program;  // a full path
    QStringList arguments;
    // Windows only: the command line as cmd.exe must see it, in place of
    // `arguments` (cmd.exe does not take the usual quoting).
    QString nativeArguments;
    QString workingFolder;
    // Standard input: a file, or the null device when empty (a68g wraps its
    // output at the width of a terminal on stdin, and nothing is typed).
    QString inputFile;
    InputWiring input = InputWiring::File;
    OutputChannel standardOutput;
    OutputChannel standardError;
    A68gEnvironment environment = A68gEnvironment::Inherit;
    QString home;  // for Clean
    // Killed when still running after this long; zero for no bound.
    std::chrono::milliseconds timeout{0};
    // The C stack it may use at least (POSIX): a smaller soft limit is
    // raised to it, as far as the hard limit lets. Zero: as inherited.
    qint64 stackBytes = 0;
    EndReach reach = EndReach::Group;
};
