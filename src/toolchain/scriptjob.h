// A script the commands hand to the shell: where it goes (the source's
// folder), writing it there, and the working directory it runs in.
#pragma once

#include "core/shell.h"

#include <QByteArrayView>
#include <QString>

// The job for the script `scriptName` in the folder of `source`.
ScriptJob scriptJob(const QString& source, const QString& scriptName);

// Throws CommandError "Unable to create file" when it cannot be written.
void writeScriptFile(const QString& path, QByteArrayView text);

// The process's current directory moves to the job's folder, as it always
// has after Run and Pretty; the shell starts the script in the job's folder
// itself, whatever the current directory. A failure shows up as the
// script's own error, as it would on Windows.
void makeCurrent(const QString& folder);
