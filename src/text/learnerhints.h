// The hints for what a learner who knows another language writes: bold
// words in lower case, C's == != && ||, print's values in one pair of
// brackets, a call with too many or too few arguments, a constant assigned
// to, a string joined to a number with +, a string in single quotes, and
// letters typed where the program reads a number.
//
// Each keys on the report a68g 3.1.2 gives for that slip, and fires only
// where the text a68g read shows the slip at the place a68g points at; the
// fix is offered only where it gives back the program the learner meant.
#pragma once

#include "text/diagnostichints.h"

#include <QByteArray>
#include <optional>

namespace a68 {
class AnalysedText;
}

// `source` is the text a68g read, `text` that text analysed with its lines
// counted by LF as a68g counts them. None for any other report, or where
// the text does not show the slip.
std::optional<DiagnosticHint> learnerHint(const QByteArray& source, const a68::AnalysedText& text,
                                          const A68gDiagnostic& diagnostic);
