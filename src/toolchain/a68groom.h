// What a68g needs of the machine to read a program of a given length. Its
// parser keeps the whole syntax tree in the heap, whose default (32 MB)
// takes a few thousand lines, and recurses through a serial clause on the
// C stack, which 8 MB takes for about 100 000 units: a longer program gets
// a heap and a stack in proportion to its tokens, and more time.
#pragma once

#include <QByteArrayView>
#include <QStringList>
#include <chrono>

struct A68gRoom {
    // a68g's default heap, which is also what a run has for its own rows
    // and strings when no --heap is given.
    static constexpr int DefaultHeapMegabytes = 32;
    // The largest heap a68g takes: all its stacks and the heap together must
    // stay below 2 GB.
    static constexpr int MaxHeapMegabytes = 2000;
    // Larger texts are checked on the command only: 100 000 lines of 40
    // bytes, which take a68g about a minute; past about 6 MB of code even
    // the largest heap is not enough.
    static constexpr qsizetype AsYouTypeBytes = 4 * 1024 * 1024;

    // The program's tokens, counted roughly: a comment or a string counts
    // each of its words.
    qsizetype tokens = 0;
    // For --heap: what the parser needs with a68g's default on top, for the
    // run; 0 while the default is at least twice what the parser needs.
    int heapMegabytes = 0;
    // The C stack the parser needs.
    qint64 stackBytes = 0;
    // What a check of this length may take beyond a short one's time bound:
    // nothing for a program a68g's default heap takes.
    std::chrono::milliseconds extraTime{0};
    // More than the largest heap holds: a68g will run out of memory.
    bool overLimit = false;

    // The options that give a68g this room: {"--heap=NM"} or none.
    QStringList arguments() const;
};

A68gRoom a68gRoomFor(QByteArrayView text);
