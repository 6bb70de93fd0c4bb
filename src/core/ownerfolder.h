// Folders that hold what no one but the user may read: copies of unsaved
// text, the IDE's own working files.
#pragma once

#include <QString>

// Makes `path` and any missing folder above it; every folder it makes, and
// `path` itself, get mode 0700. Throws CommandError "Unable to create file"
// when a folder cannot be made, or when `path` is not a folder of the
// user's own (a link, or someone else's), which no one else could then be
// kept out of.
void makeOwnerOnlyFolder(const QString& path);
