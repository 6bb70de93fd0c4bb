/*
 * Puts a script into its source's folder and makes that folder the current one.
 */
#include "toolchain/scriptjob.h"

#include "core/atomicfile.h"
#include "core/pathparts.h"

#include <QDir>

ScriptJob scriptJob(const QString& source, const QString& scriptName)
{
    const QString folder = folderPart(source);
    return ScriptJob{pathInFolder(folder, scriptName), folder, {}, {}};
}

void writeScriptFile(const QString& path, QByteArrayView text)
{
    writeFileAtomically(path, text);
}

void makeCurrent(const QString& folder)
{
    // An empty folder falls back to the root directory.
    QDir::setCurrent(folder.isEmpty() ? QDir::rootPath() : folder);
}
