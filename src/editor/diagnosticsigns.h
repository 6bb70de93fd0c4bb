// The signs of the list's rows and of the gutter's diagnostic marks, drawn
// in one place: a red disc for an error, an orange triangle for a warning,
// a violet diamond for a runtime error; for the notes a green disc (a clean
// program) and a blue one (information). The squiggles take their colours.
#pragma once

#include "text/diagnosticreport.h"

#include <QColor>
#include <QIcon>
#include <QImage>

enum class DiagnosticSign { Error, Warning, RuntimeError, Clean, Info };

DiagnosticSign signOf(A68gSeverity severity);
DiagnosticSign signOf(NoteKind kind);

QColor signColour(DiagnosticSign sign);

// The sign filling a square `size` pixels wide, on a transparent ground;
// drawn once for each sign and size.
QImage signImage(DiagnosticSign sign, int size);
// The sign as a row's icon in a list: 16 pixels with a margin round it, as
// the list's other icons have.
QIcon signIcon(DiagnosticSign sign);
