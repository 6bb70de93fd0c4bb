// Where recovery copies live: in the user's state folder
// ($XDG_STATE_HOME/zorvik, by default ~/.local/state/zorvik; elsewhere the
// application data folder), under recovery/, one folder for each folder the
// IDE was started in, so that IDEs started in different folders never see
// each other's copies. Each IDE process writes one copy, named after it.
#pragma once

#include "core/processidentity.h"

#include <QString>
#include <QStringList>

inline constexpr char RecoverySuffix[] = ".recovery";
// What a copy that cannot be read is renamed to, out of the way of the next start.
inline constexpr char UnreadableSuffix[] = ".unreadable";

// The IDE's state folder.
QString ideStateFolder();
// The folder of the copies written by IDEs started in `startFolder`.
QString recoveryFolder(const QString& stateFolder, const QString& startFolder);
// This process's copy in `folder`; `startedMsecs` (the wall clock at the
// writer's start) keeps a process id used again from taking an old name.
QString recoveryCopyPath(const QString& folder, const ProcessIdentity& writer, qint64 startedMsecs);
// The copies in `folder`, by name.
QStringList recoveryCopies(const QString& folder);
// Renames a copy out of the way; returns its new path, or nothing when it
// could not be moved.
QString setRecoveryCopyAside(const QString& path);
