// Closers typed at the start of a line, for the editor's outdent: END, FI,
// OD, ESAC, the middle words ELSE, ELIF, OUT and OUSE, and a closing
// bracket, each as the first thing on its line after blanks.
#pragma once


#include <QtGlobal>
#include <optional>

namespace a68 {

class AnalysedText;

// When the caret stands right after a complete closer that is the first
// thing on its line (not the start of a longer bold word: FI in FILE is
// none), the byte position of the first word of the construct it belongs
// to (IF for ELSE, FOR for OD, ( for ) ...); otherwise nothing, as also
// for a closer without an opener.
std::optional<qsizetype> openerOfLeadingCloser(const AnalysedText& text, qsizetype caret);

}  // namespace a68
