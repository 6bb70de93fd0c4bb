/*
 * Resolves a chosen path or bare name and judges from file information alone, starting nothing,
 * whether it can run.
 */
#include "toolchain/a68gprogram.h"

#include <QFileInfo>
#include <QStandardPaths>

A68gProgram findA68g(const QString& chosen)
{
    A68gProgram program;
    // Either slash makes it a path: "./a68g" bypasses PATH, "a68g" is searched there.
    const QString found = chosen.contains(QLatin1Char('/')) || chosen.contains(QLatin1Char('\\'))
                              ? chosen
                              : QStandardPaths::findExecutable(chosen);
    const QFileInfo info(found);
    if (chosen.isEmpty() || found.isEmpty() || !info.exists())
        program.problem = A68gProgram::Problem::Missing;
    else if (info.isDir() || !info.isExecutable())
        program.problem = A68gProgram::Problem::NotExecutable;
    // Filled in even for a missing or unrunnable file; empty only when nothing was found.
    program.path = found.isEmpty() ? QString() : info.absoluteFilePath();
    program.name = QFileInfo(chosen).fileName();
    return program;
}
