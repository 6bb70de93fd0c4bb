// What a file must be before the editor loads it: a regular file (a pipe,
// socket, device or folder would block the window or never end), of a size
// the editor and the machine can hold. Each rule is decided before any
// memory is taken, and the size rule again while the file is read, for a
// file that grows meanwhile.
#pragma once

#include <QString>
#include <QtGlobal>

// What a path names, decided from its metadata alone (links followed), so
// that nothing waits: opening a named pipe would wait for a writer.
enum class FileKind { Missing, Regular, Folder, Pipe, Socket, Device, Other };
FileKind fileKindOf(const QString& path);

// Throws CommandError ""<path>" is not a regular file (a named pipe)" for
// anything but a regular file. A missing path passes: opening it says so.
void requireRegularFile(const QString& path);

// The size rule's limits; a test sets small ones.
struct LoadLimits {
    static constexpr qint64 Measure = -1;
    // Scintilla keeps the positions of a default document as 32-bit ints,
    // and the IDE's own search stops with "Range check error" beyond them.
    static constexpr qint64 EditorTextLimit = 2147483647;

    qint64 textBytes = EditorTextLimit;  // editor text, after line ends became CR LF
    qint64 memoryBytes = Measure;        // free memory; Measure: the machine's, at each load
};

// The memory a load of `textBytes` of editor text takes, roughly three
// bytes for each: one for the text and one for its style (Scintilla keeps
// both, each with a sixteenth more made ahead), and one for the line index
// and what Scintilla keeps for each line (about 24 bytes a line, for lines of
// 32 bytes on average or longer); and the read buffers.
qint64 loadMemoryNeed(qint64 textBytes);

// The memory this process can still take, in bytes: MemAvailable of
// /proc/meminfo (what can be had without swapping), or less where a control
// group holds the process to a limit (a container, a systemd slice), in
// version 2 or version 1 of the interface: the least room left under any
// limit from the process's own group up to the root, where room is the limit
// less what the group uses, not counting its file cache (which the kernel
// drops before it runs out, as MemAvailable counts it too).
// -1 where neither can be read; then memory is not a limit. `root` stands
// for "/" (a test gives a folder laid out like it).
qint64 availableMemory(const QString& root = QStringLiteral("/"));

// `limits` with the memory measured now when it says Measure.
LoadLimits measuredLimits(const LoadLimits& limits);

// The size rule: a load of `bytes` of text is refused when they are more
// than limits.textBytes, or when loadMemoryNeed(bytes) is more than
// limits.memoryBytes. Throws CommandError ""<path>" is too large to open:
// <size> ..." saying which limit it broke. `limits` as measuredLimits gives
// them: the memory is not measured here, and an unknown one binds nothing.
void checkLoadSize(const QString& path, qint64 bytes, const LoadLimits& limits);
