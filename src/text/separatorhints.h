// A ; (or ,) left out between two units or declarations: where two units
// stand side by side, which a68g reports as a separator missing, as a name
// it does not know (it reads two names with a line end between as one), or
// as a clause it cannot make out.
#pragma once

#include "text/hinttext.h"

#include <optional>

// Whether tokens i - 1 and i are two units (or a unit and a declaration)
// side by side with nothing between them, which can never be.
bool isGap(const HintText& t, int i);

// The hint for the gap before token i: where the ; goes, and the edit
// that puts it there where a ; is what the construct takes. `joined` is
// the name a68g made of the two when it read them as one.
DiagnosticHint gapHint(const HintText& t, int i, const QString& joined = QString());

// a68g's "possibly a missing or erroneous separator nearby".
DiagnosticHint separatorHint(const HintText& t, const A68gDiagnostic& d, qsizetype at);

// A name a68g did not find (`name` as it printed it) that is two of the
// program's names with a line end or a blank between: the gap between them.
std::optional<DiagnosticHint> runTogetherHint(const HintText& t, const QString& name, qsizetype at);

// The one gap on a68g's line or the line before (and, `throughClause`, the
// lines after it indented deeper: the clause a68g names by its start), where
// a68g reports a clause it cannot make out; none where there are none or
// several.
std::optional<DiagnosticHint> gapNear(const HintText& t, const A68gDiagnostic& d, bool throughClause = false);
