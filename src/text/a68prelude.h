// The standard prelude of a68g as a table: every predefined identifier,
// operator, priority and standard mode with its mode written out as a
// reader writes it (`PROC (NUMBER, INT) STRING`), and our own short notes
// on the names a learner meets first.
//
// The table is generated from the installed a68g's prelude listing
// (`a68g --preludelisting --moids`) by tools/prelude/makeprelude, which uses
// parsePreludeListing and formatPreludeTable below, and kept in the source
// tree (a68prelude_table.inc) so that a build without a68g still has it.
// Another a68g's prelude differs (names come and go between versions, and
// with the libraries a build found): its listing, read the same way, can
// take the generated table's place (toolchain/preludeloader.h).
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <memory>
#include <vector>

namespace a68 {

enum class PreludeKind { Identifier, Operator, Priority, Mode };

struct PreludeEntry {
    PreludeKind kind = PreludeKind::Identifier;
    // Identifiers as a68g lists them, without blanks (`maxint`); operators
    // by their symbol or bold word.
    const char* name = "";
    // The mode written out; for a priority its digit, for a standard mode
    // what it stands for.
    const char* mode = "";
};

// The table in use, sorted by kind, then name, then a68g's order: the
// generated one unless another was put in use.
const std::vector<PreludeEntry>& preludeTable();

// An identifier as a68g reads it: the blanks inside it do not count, so
// `max int` is `maxint`.
QByteArray withoutBlanks(QByteArrayView name);

// Entries of one kind with this name, blanks inside an identifier aside:
// `max int` finds `maxint`.
QList<const PreludeEntry*> preludeLookup(PreludeKind kind, QByteArrayView name);
// Our plain description of a prelude name, or an empty string.
QString preludeNote(QByteArrayView name);
// The names that have a description, for tests.
QList<QByteArray> notedPreludeNames();

// Parameter modes and result of a procedure mode `PROC (A, B) R`: the
// parameters at the top bracket level. Empty for a mode with no list.
struct ProcModeParts {
    QList<QByteArray> parameters;
    QByteArray result;
    bool isProc = false;
};
ProcModeParts splitProcMode(QByteArrayView mode);

// Reads the listing a68g writes with --preludelisting --moids: resolves its
// `#NN` mode references through the mode listing, naming the modes the
// prelude names (STRING, COMPLEX, SEMA ...) and the union of the numbers of
// every length NUMBER. Names in `name`/`mode` point into `storage`.
struct ParsedPrelude {
    std::vector<QByteArray> storage;
    std::vector<PreludeEntry> entries;
    QByteArray version;  // a68g's first line
};
ParsedPrelude parsePreludeListing(QByteArrayView listing);

// Puts the table of another a68g's listing in use in place of the generated
// one; null puts the generated one back. Every table put in use is kept to
// the end, so that the entries a look-up found stay valid after another
// takes its place.
void usePreludeTable(std::shared_ptr<const ParsedPrelude> table);
// a68g's first line for the table in use ("Algol 68 Genie 3.1.2"), and for
// the generated one.
QByteArray preludeVersion();
QByteArray generatedPreludeVersion();

// The text of a68prelude_table.inc for these entries.
QByteArray formatPreludeTable(const ParsedPrelude& prelude);

}  // namespace a68
