// Modes as a68g spells them in its monitor's listings ("REF STRUCT (STRING
// name, INT age)", "UNION (STRUCT (...), INT, REAL)", "STRUCT (INT value,
// REF SELF next)" for a mode that refers to itself) read into a tree, and
// written back with the program's own mode names where the program
// declared the same mode (MODE PERSON = STRUCT (STRING name, INT age)).
// a68g lists a union's modes in an order of its own, so two unions are the
// same mode when they unite the same modes in any order.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <optional>
#include <vector>

struct A68gMode {
    enum class Kind {
        Plain,   // INT, LONG REAL, STRING, a mode indicant, SELF
        Ref,     // parts[0] is what it refers to
        Flex,    // parts[0]
        Row,     // `dimensions` of parts[0]
        Proc,    // parts: the parameters' modes, then the result's
        Struct,  // parts and fields: each field's mode and name
        Union,   // parts: the modes it unites
    };
    Kind kind = Kind::Plain;
    QByteArray word;  // Plain: "INT", "LONG INT", "PERSON", "SELF"
    int dimensions = 0;
    std::vector<A68gMode> parts;
    std::vector<QByteArray> fields;

    bool isStructured() const { return kind == Kind::Struct || kind == Kind::Union; }
    // The mode after REFs, the thing a name refers to.
    const A68gMode& dereferenced() const { return kind == Kind::Ref ? parts[0].dereferenced() : *this; }
};

// Reads one mode from the start of `text` (blanks between its words as
// a68g prints them, or as the program writes them with bounds left out:
// "[] INT", "STRUCT (REAL x, y)"). `end` gets where it ends in `text`.
// Nothing when no mode starts there.
std::optional<A68gMode> readA68gMode(QByteArrayView text, qsizetype* end = nullptr);

// The mode as a68g spells it.
QByteArray spellA68gMode(const A68gMode& mode);

// The program's mode declarations, by what they stand for: the mode a68g
// prints is written with the program's name for it.
class A68gModeNames {
public:
    A68gModeNames() = default;
    // `declarations`: each mode's name and what it stands for as the
    // program writes it, in the order of the text. A name in another's
    // definition stands for that one's; the mode being declared, inside its
    // own definition, is a68g's SELF.
    explicit A68gModeNames(const std::vector<std::pair<QByteArray, QByteArray>>& declarations);

    // The mode with each structure or union the program names written by
    // its name; the rest as a68g spells it.
    QByteArray write(const A68gMode& mode) const;
    // The same for a mode as a68g spells it; unchanged when it is no mode.
    QByteArray write(QByteArrayView a68gSpelling) const;
    bool isEmpty() const { return m_names.isEmpty(); }

private:
    QHash<QByteArray, QByteArray> m_names;  // a structured mode's key -> its first name
};
