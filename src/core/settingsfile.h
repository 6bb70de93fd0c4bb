// The settings file "a68.ini": line 1 the chosen Algol 68 executable, line 2
// the folder where the open and save dialogs start. Parsed from and built into
// memory; the file access is a thin layer with the folder passed in.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

inline constexpr char SettingsFileName[] = "a68.ini";

struct Settings {
    QString a68Compiler;     // trimmed line 1, empty when none
    QString initialUserDir;  // trimmed line 2, empty when none
};

// Lines end at CR LF, LF or CR; Ctrl-Z ends the text; a missing line is
// empty; characters with codes up to 32 are trimmed from both ends.
Settings parseSettings(const QByteArray& bytes);

// Exactly two lines, each ended by CR LF; the compiler path is not trimmed.
QByteArray formatSettings(const QString& a68Compiler, const QString& initialUserDir);

// Nothing when the folder holds no file of that name (a folder of that
// name does not count); throws CommandError when the file cannot be read.
std::optional<Settings> readSettingsFile(const QString& folder);

// Throws CommandError when the file cannot be written.
void writeSettingsFile(const QString& folder, const QString& a68Compiler, const QString& initialUserDir);
