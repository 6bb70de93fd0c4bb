// The word table and its lookup: buckets by length and first letter, built
// at compile time, so that classifying a word costs one or two memcmp calls
// and never builds a string.
#include "text/a68words.h"

#include <array>
#include <cstring>

namespace a68 {

namespace {

// Looks up a bold word's style, its part in a construct and its role for the lexer in a table
// fixed at compile time. buildIndex sorts the entry numbers into buckets by length and first
// letter, and the static asserts check what that index relies on. classifyBoldWord goes straight
// to one bucket and compares only the letters after the first. reservedBoldWords passes the index
// by and walks the table itself, so the order of the rows is the order of its result. Everything
// is constant, so no setup call is needed.
struct Entry {
    const char* text;
    Style style;
    Structure token;
    BoldRole role;
};

// The style in a row decides more than the colour: reservedBoldWords lists rows of K and M, but
// not of O.
constexpr Style K = Style::Keyword;
constexpr Style M = Style::Mode;
constexpr Style O = Style::PreludeOperator;
// A row with another role than P is left out of reservedBoldWords, whatever its style.
constexpr BoldRole P = BoldRole::Plain;

// Checked against a68g 3.1.2: each reserved word fails as a mode indicant
// (`MODE W = INT`); each operator exists for some operand mode.
constexpr Entry Entries[] = {
    // Clause structure.
    {"BEGIN", K, Structure::Begin, P}, {"END", K, Structure::End, P},
    {"IF", K, Structure::If, P}, {"THEN", K, Structure::Then, P}, {"ELIF", K, Structure::Elif, P},
    {"ELSE", K, Structure::Else, P}, {"FI", K, Structure::Fi, P},
    {"CASE", K, Structure::Case, P}, {"IN", K, Structure::In, P}, {"OUSE", K, Structure::Ouse, P},
    {"OUT", K, Structure::Out, P}, {"ESAC", K, Structure::Esac, P},
    {"FOR", K, Structure::For, P}, {"FROM", K, Structure::From, P}, {"BY", K, Structure::By, P},
    {"TO", K, Structure::To, P}, {"DOWNTO", K, Structure::Downto, P}, {"WHILE", K, Structure::While, P},
    {"UNTIL", K, Structure::Until, P}, {"DO", K, Structure::Do, P}, {"OD", K, Structure::Od, P},
    {"PAR", K, Structure::None, P}, {"CODE", K, Structure::Code, P}, {"EDOC", K, Structure::Edoc, P},
    // Other statement words.
    {"GO", K, Structure::None, BoldRole::Go}, {"GOTO", K, Structure::None, P}, {"EXIT", K, Structure::None, P},
    {"SKIP", K, Structure::None, P}, {"NIL", K, Structure::None, P}, {"EMPTY", K, Structure::None, P},
    {"TRUE", K, Structure::None, P}, {"FALSE", K, Structure::None, P}, {"ASSERT", K, Structure::None, P},
    // Declarations and declarers.
    {"MODE", K, Structure::None, P}, {"OP", K, Structure::None, P}, {"PRIO", K, Structure::None, P},
    {"PROC", K, Structure::None, P}, {"LOC", K, Structure::None, P}, {"HEAP", K, Structure::None, P},
    {"FLEX", K, Structure::None, P}, {"REF", K, Structure::None, P}, {"STRUCT", K, Structure::None, P},
    {"UNION", K, Structure::None, P}, {"LONG", K, Structure::None, P}, {"SHORT", K, Structure::None, P},
    // Relations, selection and the pseudo-operators.
    {"IS", K, Structure::None, P}, {"ISNT", K, Structure::None, P}, {"OF", K, Structure::None, P},
    {"AT", K, Structure::None, P}, {"ANDF", K, Structure::None, P}, {"ORF", K, Structure::None, P},
    {"ANDTH", K, Structure::None, P}, {"OREL", K, Structure::None, P}, {"THEF", K, Structure::None, P},
    {"ELSF", K, Structure::None, P},
    // Extensions.
    {"DIAG", K, Structure::None, P}, {"TRNSP", K, Structure::None, P}, {"ROW", K, Structure::None, P},
    {"COL", K, Structure::None, P}, {"ENVIRON", K, Structure::None, P}, {"CLASS", K, Structure::None, P},
    {"NEW", K, Structure::None, P}, {"ALIF", K, Structure::None, P},
    // Comments and pragmats.
    {"CO", Style::Comment, Structure::None, BoldRole::CommentCo},
    {"COMMENT", Style::Comment, Structure::None, BoldRole::CommentWord},
    {"PR", Style::Pragmat, Structure::None, BoldRole::PragmatPr},
    {"PRAGMAT", Style::Pragmat, Structure::None, BoldRole::PragmatWord},
    // Mode words: reserved, and DOUBLE and QUAD from the prelude.
    {"INT", M, Structure::None, P}, {"REAL", M, Structure::None, P}, {"BOOL", M, Structure::None, P},
    {"CHAR", M, Structure::None, P}, {"STRING", M, Structure::None, P}, {"BITS", M, Structure::None, P},
    {"BYTES", M, Structure::None, P}, {"COMPL", M, Structure::None, P}, {"COMPLEX", M, Structure::None, P},
    {"VOID", M, Structure::None, P}, {"FORMAT", M, Structure::None, P}, {"FILE", M, Structure::None, P},
    {"CHANNEL", M, Structure::None, P}, {"PIPE", M, Structure::None, P}, {"SEMA", M, Structure::None, P},
    {"SOUND", M, Structure::None, P}, {"DOUBLE", M, Structure::None, P}, {"QUAD", M, Structure::None, P},
    // Operators of the standard prelude.
    {"ABS", O, Structure::None, P}, {"ARG", O, Structure::None, P}, {"BIN", O, Structure::None, P},
    {"CONJ", O, Structure::None, P}, {"DOWN", O, Structure::None, P}, {"ENTIER", O, Structure::None, P},
    {"I", O, Structure::None, P}, {"IM", O, Structure::None, P}, {"LENG", O, Structure::None, P},
    {"ODD", O, Structure::None, P}, {"RE", O, Structure::None, P}, {"REPR", O, Structure::None, P},
    {"ROUND", O, Structure::None, P}, {"SHORTEN", O, Structure::None, P}, {"SIGN", O, Structure::None, P},
    {"UP", O, Structure::None, P}, {"AND", O, Structure::None, P}, {"OR", O, Structure::None, P},
    {"NOT", O, Structure::None, P}, {"XOR", O, Structure::None, P}, {"SHL", O, Structure::None, P},
    {"SHR", O, Structure::None, P}, {"OVER", O, Structure::None, P}, {"MOD", O, Structure::None, P},
    {"ELEM", O, Structure::None, P}, {"ELEMS", O, Structure::None, P}, {"LWB", O, Structure::None, P},
    {"UPB", O, Structure::None, P}, {"EQ", O, Structure::None, P}, {"NE", O, Structure::None, P},
    {"LT", O, Structure::None, P}, {"LE", O, Structure::None, P}, {"GT", O, Structure::None, P},
    {"GE", O, Structure::None, P}, {"PLUSAB", O, Structure::None, P}, {"MINUSAB", O, Structure::None, P},
    {"TIMESAB", O, Structure::None, P}, {"DIVAB", O, Structure::None, P}, {"OVERAB", O, Structure::None, P},
    {"MODAB", O, Structure::None, P}, {"PLUSTO", O, Structure::None, P}, {"LEVEL", O, Structure::None, P},
    {"SET", O, Structure::None, P}, {"CLEAR", O, Structure::None, P}, {"ROL", O, Structure::None, P},
    {"ROR", O, Structure::None, P}, {"SORT", O, Structure::None, P}, {"CHANNELS", O, Structure::None, P},
    {"RATE", O, Structure::None, P}, {"RESOLUTION", O, Structure::None, P}, {"SAMPLES", O, Structure::None, P},
};

// Taken from the table, so a new row changes the count and the index without any edit here.
constexpr int EntryCount = int(sizeof(Entries) / sizeof(Entries[0]));
// The longest word, RESOLUTION, has 10 letters. A longer one needs a larger value here, or the
// check below stops the build.
constexpr int MaxLength = 10;
// One bucket for each length and letter: 10 * 26 = 260.
constexpr int BucketCount = MaxLength * 26;

// Written out because std::strlen cannot be relied on in a constant expression.
constexpr int lengthOf(const char* text)
{
    int n = 0;
    while (text[n])
        ++n;
    return n;
}

// Example: OF has length 2 and starts with O, so its bucket is 1 * 26 + 14 = 40. There is no range
// check: the length must be 1 to MaxLength and the letter a capital, or the result lies outside
// the index.
constexpr int bucketOf(int length, char first)
{
    return (length - 1) * 26 + (first - 'A');
}

// Entry numbers in bucket order; bucket b holds order[start[b], start[b+1]).
struct Index {
    // Entry numbers are stored as bytes, which is why the table must stay below 256 rows.
    std::array<std::uint8_t, EntryCount> order{};
    // One more than there are buckets, so that the last bucket has an end too.
    std::array<std::uint16_t, BucketCount + 1> start{};
};

// A counting sort in three passes: count the entries of each bucket, add the counts up to starts,
// then put each entry number in its place.
constexpr Index buildIndex()
{
    Index index;
    std::array<std::uint16_t, BucketCount + 1> count{};
    // Each entry is counted one slot after its own bucket. OD, OP, OF and OR all fall in bucket
    // 40, so count[41] becomes 4.
    for (int e = 0; e < EntryCount; ++e)
        ++count[bucketOf(lengthOf(Entries[e].text), Entries[e].text[0]) + 1];
    // After this sum, count[b] is the number of entries in the buckets before b, which is where
    // bucket b starts.
    for (int b = 0; b < BucketCount; ++b)
        count[b + 1] += count[b];
    // Copied before the next loop, which moves the counts on as it fills the buckets.
    index.start = count;
    // Entries go in by table order, so within a bucket the rows keep that order.
    for (int e = 0; e < EntryCount; ++e)
        index.order[count[bucketOf(lengthOf(Entries[e].text), Entries[e].text[0])]++] = std::uint8_t(e);
    return index;
}

constexpr Index WordIndex = buildIndex();
static_assert(EntryCount < 256, "entry numbers are bytes");

// Only the length and the first letter choose a bucket, but each letter is checked, so a row with
// a small letter or a digit stops the build.
constexpr bool allWordsFit()
{
    for (const Entry& e : Entries) {
        const int n = lengthOf(e.text);
        if (n < 1 || n > MaxLength)
            return false;
        for (int i = 0; i < n; ++i)
            if (e.text[i] < 'A' || e.text[i] > 'Z')
                return false;
    }
    return true;
}
static_assert(allWordsFit(), "every word is 1 to MaxLength capitals");

}  // namespace

BoldWordInfo classifyBoldWord(const char* text, int length)
{
    // The length is tested before text[0] is read, and both tests keep bucketOf within its range.
    // The default result has the BoldWord style, no part in a construct and the Plain role.
    if (length < 1 || length > MaxLength || text[0] < 'A' || text[0] > 'Z')
        return {};
    const int bucket = bucketOf(length, text[0]);
    // An empty bucket has equal start and end, so the loop does not run. OF is found in bucket 40
    // on the third try, after OD and OP.
    for (int k = WordIndex.start[bucket]; k < WordIndex.start[bucket + 1]; ++k) {
        const Entry& e = Entries[WordIndex.order[k]];
        if (std::memcmp(e.text + 1, text + 1, size_t(length - 1)) == 0)
            return {e.style, e.token, e.role};
    }
    return {};
}

// The pointers are to string literals, so they stay valid throughout and the caller frees nothing.
std::vector<const char*> reservedBoldWords()
{
    std::vector<const char*> words;
    for (const Entry& e : Entries)
        if ((e.style == Style::Keyword || e.style == Style::Mode) && e.role == BoldRole::Plain)
            words.push_back(e.text);
    return words;
}

}  // namespace a68
