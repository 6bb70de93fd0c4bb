// Modes as values, for telling which declaration of an operator a formula
// picks and which structure a field is selected from: read from a declarer
// written in the text (with where its STRUCTs are written) or from a mode
// written out (the prelude table's, a declaration's), compared as a68g
// compares them (indicants stand for what they are declared as), and
// coerced as an operand is (dereferenced, deprocedured, united).
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <functional>
#include <memory>
#include <vector>

namespace a68 {

struct Mode;
using ModePtr = std::shared_ptr<const Mode>;

struct Mode {
    enum class Kind : std::uint8_t {
        Unknown,  // what could not be told
        Plain,    // INT, REAL, BOOL, CHAR, BITS, BYTES, VOID, FORMAT, FILE ... by `name`, with `length`
        Ref,
        Row,      // `dimensions` of `of`
        Struct,
        Union,
        Proc,
    };
    struct Field {
        QByteArray name;
        ModePtr mode;
    };
    Kind kind = Kind::Unknown;
    QByteArray name;        // a plain mode's word
    int length = 0;         // LONG counts up, SHORT down
    int dimensions = 1;     // a row's
    bool flexible = false;  // a row written FLEX
    ModePtr of;             // what a REF or a row is of
    std::vector<Field> fields;
    std::vector<ModePtr> members;     // a UNION's
    std::vector<ModePtr> parameters;  // a PROC's
    ModePtr result;                   // a PROC's
    // Where a STRUCT's pack is written: its ( and ) (or -1 where the mode
    // was read from a mode written out).
    qsizetype packStart = -1;
    qsizetype packEnd = -1;
    // A CHAR written as a denotation of one character, which a68g rows to
    // a [] CHAR where an operator's operand wants one ("a" + s).
    bool rowable = false;

    bool isUnknown() const { return kind == Kind::Unknown; }
};

ModePtr unknownMode();
ModePtr plainMode(QByteArrayView name, int length = 0);
ModePtr refMode(ModePtr of);
ModePtr rowMode(ModePtr of, int dimensions = 1);
ModePtr procMode(std::vector<ModePtr> parameters, ModePtr result);

// Indicants a mode is read with: what one stands for at the place the
// mode is written, or nullptr where it is not known.
using IndicantLookup = std::function<ModePtr(QByteArrayView indicant)>;

// Reads a mode written out, as the prelude table and the name analysis
// write them (`PROC (REF [] INT, INT) VOID`, `STRUCT (REAL re, im)`).
ModePtr parseMode(QByteArrayView text, const IndicantLookup& indicants = {});

// The mode a prelude mode word stands for (STRING, COMPLEX ...), or nullptr.
ModePtr preludeMode(QByteArrayView name);

// Whether two modes are the same mode (a FLEX row and a row of a value
// count the same). Unknown is never the same as anything.
bool sameMode(const ModePtr& a, const ModePtr& b);

// Whether an operand of mode `from` can stand where `to` is wanted, by the
// coercions of an operand (firm: dereferencing, deproceduring, uniting).
// Unknown modes never fit.
bool firmlyFits(const ModePtr& from, const ModePtr& to);

// Dereferenced and deprocedured as far as it goes.
ModePtr weakest(const ModePtr& mode);

// As a68g writes a mode: `REF [] INT`, `STRUCT (INT num, INT den)`.
QByteArray modeText(const ModePtr& mode);

}  // namespace a68
