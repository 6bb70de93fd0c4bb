// A diagnostic as a test or benchmark makes one by hand: a severity, a
// place whose column is its byte offset plus one (an ASCII line), and a
// message.
#pragma once

#include "text/a68gdiagnostics.h"

inline A68gDiagnostic placedDiagnostic(A68gSeverity severity, int line, int column, const QString& message,
                                       const QString& file = QString())
{
    A68gDiagnostic d;
    d.severity = severity;
    d.line = line;
    d.column = column;
    d.byteOffset = column - 1;
    d.columnExact = true;
    d.message = message;
    d.file = file;
    return d;
}
