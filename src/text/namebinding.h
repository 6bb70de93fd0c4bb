// What a name at a place stands for, as a68g binds it: an identifier or a
// mode to the declaration the place sees; an operator to the declaration
// its operands' modes select (the program's, or the prelude's); a field
// selected with OF to the field of the structure it is selected from; a
// name where it is declared to that declaration. Go to Declaration and the
// hover both read this.
#pragma once

#include "text/a68names.h"
#include "text/a68prelude.h"
#include "text/a68tokens.h"

#include <QByteArray>
#include <QList>
#include <optional>

namespace a68 {

class AnalysedText;

struct Binding {
    enum class Kind {
        NoName,       // no name at the place (a keyword, a number, a comment ...)
        Program,      // `declaration` is where the program declares it
        Prelude,      // the standard prelude's (`prelude` is the operator's entry, where the modes tell)
        Undeclared,   // declared nowhere the place sees
        Undecided,    // an operator whose operands' modes do not tell: `candidates` it may be
    };
    Kind kind = Kind::NoName;
    QByteArray name;  // identifiers without blanks
    bool bold = false;
    bool isOperator = false;
    bool isField = false;
    Token token;
    std::optional<Declaration> declaration;
    const PreludeEntry* prelude = nullptr;
    QList<Declaration> candidates;
    // An operator's priority (a digit) and whether the prelude gives it.
    QByteArray priority;
    bool preludePriority = false;
    // The structure a field is selected from, as a68g writes it.
    QByteArray structure;
};

// The binding of the name at a position (the token holding it or ending at
// it), from the names as far as they are read (AnalysedText::readNames
// reads them; this reads none): a place whose names are not read yet says
// NoName.
Binding bindingAt(const AnalysedText& text, qsizetype position);

}  // namespace a68
