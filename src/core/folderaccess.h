// Who besides the user can change the names in a folder: whether a file the
// IDE makes there stays the file it made until the IDE reads it again, or
// hands it to a68g by name.
//
// Every folder on the way from the root counts: someone who may rename an
// ancestor can put a folder of their own in its place.
#pragma once

#include <QString>

enum class FolderAccess {
    // Only the user (and root) can add, take or replace names.
    OwnOnly,
    // Others can add names but cannot take or replace the user's (the
    // sticky bit, as on /tmp): a file the user made stays, but a name the
    // user has not taken yet may be taken first, by a link among others.
    Shared,
    // Others can take or replace any name: the folder, or one above it, is
    // written by others without the sticky bit, or belongs to someone else;
    // or it cannot be told. Nothing found there by name can be trusted.
    Open,
};

FolderAccess folderAccess(const QString& folder);
