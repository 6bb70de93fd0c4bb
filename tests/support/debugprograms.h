// Programs the debugger's tests run under a68g's monitor.
#pragma once

#include <QByteArray>

// A loop whose body is one line of two statements and four units, with a
// routine called from it.
inline const QByteArray DebugLoop = "BEGIN\n"
                                    "  INT sum := 0;\n"
                                    "  PROC sq = (INT x) INT: x * x;\n"
                                    "  FOR i TO 3 DO\n"
                                    "    sum +:= sq (i); print ((i, sum, newline))\n"
                                    "  OD;\n"
                                    "  print ((\"done\", newline))\n"
                                    "END\n";
