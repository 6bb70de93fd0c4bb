// Our own short descriptions of the prelude names a learner meets first:
// transput, conversions, maths, rows and strings, the standard channels and
// files. Written for this IDE; keyed by the name as a68g lists it (no blanks).
#include "text/a68prelude.h"

#include <QHash>

namespace a68 {

namespace {

// One description, held as two pointers to string literals. Literals last as long as the program,
// so the look-up hash can keep a bare pointer to the text without copying or freeing it. An entry
// filled from a temporary buffer would leave that pointer dangling.
struct Note {
    // The key in the exact form preludeNote searches for: no spaces or tabs, because the name
    // asked for is stripped of both before the look-up. An entry written "new line" could not be
    // found, since the query would arrive as "newline". Case counts as well: identifiers stand in
    // lower case, bold-word operators in capitals.
    const char* name;
    // Shown to the reader as it stands. It is decoded as UTF-8, so a character outside ASCII has
    // to be stored in that encoding.
    const char* text;
};

// The order here is free for look-ups, which go through a hash, but it is the order
// notedPreludeNames returns. Each name should appear once: with a duplicate the later text would
// replace the earlier one in the hash, while the list of names would still show both. No kind is
// stored, so identifiers and operators share one set of keys and are told apart only by their
// spelling, as `print` and `ABS` are.
const Note Notes[] = {
    // Writing and reading on the standard channels.
    {"print", "Writes each item of the list to stand out: numbers, characters, strings, and layout such as new line."},
    {"write", "The same as print: writes the items of the list to stand out."},
    {"printf", "Writes the items to stand out as a format text ($ ... $) lays them out."},
    {"writef", "The same as printf: writes items to stand out through a format."},
    {"read", "Reads values from stand in into the variables of the list, skipping blanks before a number."},
    {"readf", "Reads values from stand in as a format text describes them."},
    {"readint", "Reads one integer from stand in and yields it."},
    {"readreal", "Reads one real number from stand in and yields it."},
    {"readchar", "Reads the next character from stand in and yields it."},
    {"readstring", "Reads the rest of the current line of stand in as a string, leaving the line end unread."},
    {"readline", "Reads the rest of the current line of stand in and moves past its end; yields the text read."},
    {"printint", "Writes one integer to stand out."},
    {"printreal", "Writes one real number to stand out."},
    {"printstring", "Writes one string to stand out."},
    {"printchar", "Writes one character to stand out."},
    // Layout.
    {"newline", "Moves a file to the start of its next line; in a print list, ends the line written so far."},
    {"newpage", "Moves a file to the start of its next page."},
    {"space", "Moves a file one character on: in a print list, writes a blank."},
    {"backspace", "Moves a file back by one character on its current line."},
    // Files and channels.
    {"standin", "The file a program reads from by default: the keyboard or whatever its input comes from."},
    {"standout", "The file a program writes to by default: the terminal or whatever its output goes to."},
    {"standerror", "The file for error messages, apart from ordinary output."},
    {"standback", "A scratch file a program may write to and read back from."},
    {"standinchannel", "The channel stand in is opened on."},
    {"standoutchannel", "The channel stand out is opened on."},
    {"standerrorchannel", "The channel stand error is opened on."},
    {"open", "Ties a file variable to an existing file of the given name on a channel; yields 0 when it worked."},
    {"establish", "Makes a new file of the given name on a channel and ties a file variable to it; yields 0 when it worked."},
    {"create", "Makes a new file with a name of its own choosing on a channel; yields 0 when it worked."},
    {"close", "Ends the use of a file, keeping what was written to it."},
    {"lock", "Closes a file so that it cannot be opened again by this program."},
    {"scratch", "Closes a file and deletes it."},
    {"reset", "Moves a file back to its start, for reading it again."},
    {"get", "Reads values from the given file into the variables of the list."},
    {"put", "Writes the items of the list to the given file."},
    {"getf", "Reads values from the given file as a format text describes them."},
    {"putf", "Writes items to the given file as a format text lays them out."},
    {"onlogicalfileend", "Sets the procedure called when reading runs past the end of the file's data; it yields TRUE to go on."},
    {"onfileend", "Sets the procedure called when a file's end is met while reading or writing."},
    {"eof", "Whether stand in has no more input."},
    {"eoln", "Whether stand in is at the end of a line."},
    // Conversions to text.
    {"whole", "Turns an integer into a string of the given width: 0 for as wide as needed, a negative width to show a sign only when negative."},
    {"fixed", "Turns a number into a string of the given width with the given count of digits after the point."},
    {"float", "Turns a number into a string in scientific notation: width, digits after the point and digits of the exponent."},
    // Limits and constants.
    {"maxint", "The largest value an INT can hold."},
    {"maxreal", "The largest value a REAL can hold."},
    {"minreal", "The smallest positive REAL that can be told apart from zero."},
    {"smallreal", "The smallest REAL that, added to 1, gives something other than 1: the precision of REAL."},
    {"pi", "The ratio of a circle's circumference to its diameter, as a REAL."},
    {"infinity", "A REAL greater than every other."},
    // Mathematics.
    {"sqrt", "The square root of a non-negative number."},
    {"cbrt", "The cube root of a number."},
    {"exp", "e raised to the power of the argument."},
    {"ln", "The natural logarithm (base e) of a positive number."},
    {"log", "The logarithm to base 10 of a positive number."},
    {"sin", "The sine of an angle in radians."},
    {"cos", "The cosine of an angle in radians."},
    {"tan", "The tangent of an angle in radians."},
    {"arcsin", "The angle, in radians, whose sine is the argument."},
    {"arccos", "The angle, in radians, whose cosine is the argument."},
    {"arctan", "The angle, in radians, whose tangent is the argument."},
    {"random", "A fresh pseudo-random REAL between 0 (included) and 1 (excluded) at each call."},
    {"nextrandom", "Another name for random: a fresh pseudo-random REAL between 0 and 1 at each call."},
    {"firstrandom", "Sets the seed of random from the given integer, so that a run can be repeated."},
    // Characters and strings.
    {"blank", "The space character."},
    {"newlinechar", "The character that ends a line of text."},
    {"errorchar", "The character written where a number does not fit its width."},
    {"charinstring", "Whether a character occurs in a string; if so, its first position goes into the INT variable."},
    {"lastcharinstring", "Whether a character occurs in a string; if so, its last position goes into the INT variable."},
    {"stringinstring", "Whether one string occurs in another; if so, where it first starts goes into the INT variable."},
    {"tolower", "The lower-case form of a letter; any other character as it is."},
    {"toupper", "The upper-case form of a letter; any other character as it is."},
    {"isdigit", "Whether a character is a decimal digit."},
    {"isalpha", "Whether a character is a letter."},
    {"isspace", "Whether a character is blank space: a space, tab or line end."},
    {"isupper", "Whether a character is an upper-case letter."},
    {"islower", "Whether a character is a lower-case letter."},
    // The program's surroundings.
    {"argc", "How many arguments the program was started with, a68g's own included."},
    {"argv", "The program's argument with the given number, counting from 1."},
    {"getenv", "The value of an environment variable, or an empty string when it is not set."},
    {"clock", "The processor time the program has used so far, in seconds."},
    {"seconds", "The processor time the program has used so far, in seconds."},
    {"utctime", "Today's date and the time in UTC, as a row of integers: year, month, day, hours, minutes, seconds ..."},
    {"localtime", "Today's date and the local time, as a row of integers: year, month, day, hours, minutes, seconds ..."},
    {"sleep", "Pauses the program for the given number of seconds."},
    {"system", "Runs a command of the operating system and yields its exit status."},
    // Operators a learner meets in the first programs.
    {"ABS", "The absolute value of a number; for a character or BOOL, its code."},
    {"ENTIER", "The largest integer not above a real number (rounds down)."},
    {"ROUND", "The integer nearest to a real number."},
    {"SIGN", "-1, 0 or 1 as the number is negative, zero or positive."},
    {"ODD", "Whether an integer is odd."},
    {"OVER", "Integer division, discarding the remainder (also written %)."},
    {"MOD", "The remainder of integer division, never negative (also written %*)."},
    {"REPR", "The character with the given code."},
    {"LWB", "The lower bound of a row (of the given dimension, when two operands)."},
    {"UPB", "The upper bound of a row (of the given dimension, when two operands): for a string, its length when it starts at 1."},
    {"ELEMS", "The number of elements of a row."},
    {"LENG", "Widens a value to the LONG mode of the same kind."},
    {"SHORTEN", "Narrows a LONG value to the shorter mode of the same kind."},
    {"NOT", "Logical negation of a BOOL, or every bit flipped in BITS."},
    {"AND", "Logical and of two BOOLs (also written &); both operands are always evaluated."},
    {"OR", "Logical or of two BOOLs; both operands are always evaluated."},
    {"PLUSAB", "Adds the right operand to the variable on the left (also written +:=)."},
    {"MINUSAB", "Subtracts the right operand from the variable on the left (also written -:=)."},
};

}  // namespace

// Strips the blanks from the name and looks it up in a hash built from Notes. The prelude table in
// use plays no part, so a name keeps its description even when another a68g's listing has replaced
// the generated table and lacks it. Operators are found by bold word only: `PLUSAB` has a
// description, but `+:=` gives an empty string, although the text for PLUSAB mentions that
// spelling.
QString preludeNote(QByteArrayView name)
{
    // Built by the first call and kept for later ones. The language makes the initialisation of a
    // local static happen once even when several threads arrive together, and after that the const
    // hash is only read, so the look-up needs no lock of its own.
    static const QHash<QByteArray, const char*> notes = [] {
        // The hash is filled under a local, changeable name because the static it initialises is
        // const.
        QHash<QByteArray, const char*> h;
        // The key is a copy of the name's bytes, measured up to the terminating zero, so it
        // compares by content with the array withoutBlanks returns. The value is just the pointer
        // from the table. Inserting a key that is already there overwrites its value.
        for (const Note& n : Notes)
            h.insert(QByteArray(n.name), n.text);
        return h;
    }();
    // `stand in` becomes `standin` and finds its entry; `Print` keeps its capital and finds none.
    // An empty name, or one of blanks alone, becomes an empty key, which no entry has.
    const auto it = notes.constFind(withoutBlanks(name));
    // A missing name gives a null QString, for which isEmpty() is true, so a caller can test for
    // that alone. A found text is converted anew at each call, and the caller owns the result.
    return it == notes.constEnd() ? QString() : QString::fromUtf8(*it);
}

// Reads the array directly, so it neither needs nor builds the hash in preludeNote. The names come
// without their kind: a caller checking them against the prelude table with preludeLookup has to
// try both Identifier and Operator, since `sqrt` is one and `ABS` the other.
QList<QByteArray> notedPreludeNames()
{
    QList<QByteArray> names;
    // Walking the array keeps the order of the source, which the keys of a QHash would not. Each
    // name is copied into its own QByteArray, so the list does not depend on the table.
    for (const Note& n : Notes)
        names.append(QByteArray(n.name));
    return names;
}

}  // namespace a68
