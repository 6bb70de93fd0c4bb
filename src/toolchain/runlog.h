// What a run writes on systems with util-linux's `script`: the terminal
// session's log (all the program and a68g printed) and, once the program
// has ended, a status file, both in a folder of the IDE's own that the run
// script is given; and the diagnostics read back from those logs and from
// the pretty printer's.
#pragma once

#include "text/a68gdiagnostics.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The log and the status in a run's folder; the run script names them from
// its first argument, as "$1/log" and "$1/status".
QString runLogPath(const QString& runFolder);
QString runStatusPath(const QString& runFolder);

// The errors and runtime errors a68g reported in a run's log, located in
// `source`, the text that was run. The log is a terminal session: a68g
// wrapped its report at the terminal's width, and `script` put a line of
// its own before and after the session. Warnings are left out: a68g prints
// them before the program's output, which a wrapped warning could not be
// told from.
QList<A68gDiagnostic> runDiagnostics(const QByteArray& log, const QString& programName, const QByteArray& source);

// The diagnostics in the pretty printer's log (a68g's stdout, no terminal),
// located in `source`, the text it was given.
QList<A68gDiagnostic> prettyDiagnostics(const QByteArray& log, const QString& programName, const QByteArray& source);

// A log's last `bytes`, from the start of a line; empty when it cannot be read.
QByteArray readLogTail(const QString& path, qint64 bytes);
