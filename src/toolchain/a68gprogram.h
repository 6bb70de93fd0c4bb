// The a68g a command is to start: the chosen path, or a name looked up on
// PATH, and whether something that can run is there.
#pragma once

#include <QString>

struct A68gProgram {
    enum class Problem {
        None,
        Missing,        // nothing at the path, or the name is not on PATH
        NotExecutable,  // a folder, or a file without permission to run
    };
    Problem problem = Problem::None;
    QString path;  // absolute, symlinks kept (a68g prefixes its messages with the name it was started as)
    QString name;  // that name
};

A68gProgram findA68g(const QString& chosen);
