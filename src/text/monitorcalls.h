// The calls a stop's stack holds and their names, as a learner reads them:
// each active call by its routine's name with its parameters' values, the
// main program last; its parameters and names in the order they were
// declared, each with its mode as the program writes it and its value as
// the program would print it ("3.5", "TRUE", "+3", "\"Ann\""); a
// reference with what it refers to, through REF REF, into another call's
// frame or onto the heap; a union with the mode it holds now; rows and
// structures opened into their elements and fields.
#pragma once

#include "text/monitorlisting.h"
#include "text/monitorsource.h"

#include <QList>
#include <QString>

// A name of a call, a field of a structure or an element of a row.
struct MonitorValue {
    QString name;   // "sum", "[2]", "[1, 2]", "x"
    QString mode;   // "INT", "PERSON", "[] INT", "REF INT"; empty for an element of a row
    QString value;  // "+3", "3.5", "\"Ann\"", "refers to i (+3)", "3 elements"
    QList<MonitorValue> children;
    // A row: how many elements it has; the monitor lists at most so many
    // of them as children. -1 for anything else.
    int elements = -1;

    friend bool operator==(const MonitorValue& a, const MonitorValue& b)
    {
        return a.name == b.name && a.mode == b.mode && a.value == b.value && a.children == b.children &&
               a.elements == b.elements;
    }
};

struct MonitorCall {
    // "fact (n = +1)", "routine at line 5 (x = +2)", "Program".
    QString title;
    QString routine;  // its routine's name; empty for the main program and a routine without one
    qint64 frame = 0;  // a68g's frame of the call; 0 for the main program
    // Where it stands (1-based line, byte in it): the stop for the
    // innermost call, the call it is making for the others (or, where
    // that cannot be told, the clause it is in).
    int line = 0;
    int byteOffset = 0;
    QList<MonitorValue> names;
};

struct MonitorCalls {
    QList<MonitorCall> calls;  // innermost first, the main program last
    // The monitor listed only the innermost frames: there are calls
    // further out than these.
    bool complete = true;
};

MonitorCalls monitorCalls(const MonitorStack& stack, const MonitorStop& stop, const MonitorSource& source);

// A value as a learner reads it: a REAL as "3.5", a BOOL as "TRUE", an INT
// as a68g writes it ("+3"), for the mode the monitor names.
QString learnerValue(QByteArrayView a68gMode, QByteArrayView a68gValue);
