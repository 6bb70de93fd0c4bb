// The word table and its lookup: buckets by length and first letter, built
// at compile time, so that classifying a word costs one or two memcmp calls
// and never builds a string.
#include "text/a68words.h"

#include <array>
#include <cstring>

namespace a68 {

namespace {

struct Entry {
    const char* text;
    Style style;
    Token token;
    BoldRole role;
};

constexpr Style K = Style::Keyword;
constexpr Style M = Style::Mode;
constexpr Style O = Style::PreludeOperator;
constexpr BoldRole P = BoldRole::Plain;

// Checked against a68g 3.1.2: each reserved word fails as a mode indicant
// (`MODE W = INT`); each operator exists for some operand mode.
constexpr Entry Entries[] = {
    // Clause structure.
    {"BEGIN", K, Token::Begin, P}, {"END", K, Token::End, P},
    {"IF", K, Token::If, P}, {"THEN", K, Token::Then, P}, {"ELIF", K, Token::Elif, P},
    {"ELSE", K, Token::Else, P}, {"FI", K, Token::Fi, P},
    {"CASE", K, Token::Case, P}, {"IN", K, Token::In, P}, {"OUSE", K, Token::Ouse, P},
    {"OUT", K, Token::Out, P}, {"ESAC", K, Token::Esac, P},
    {"FOR", K, Token::For, P}, {"FROM", K, Token::From, P}, {"BY", K, Token::By, P},
    {"TO", K, Token::To, P}, {"DOWNTO", K, Token::Downto, P}, {"WHILE", K, Token::While, P},
    {"UNTIL", K, Token::Until, P}, {"DO", K, Token::Do, P}, {"OD", K, Token::Od, P},
    {"PAR", K, Token::None, P}, {"CODE", K, Token::Code, P}, {"EDOC", K, Token::Edoc, P},
    // Other statement words.
    {"GO", K, Token::None, BoldRole::Go}, {"GOTO", K, Token::None, P}, {"EXIT", K, Token::None, P},
    {"SKIP", K, Token::None, P}, {"NIL", K, Token::None, P}, {"EMPTY", K, Token::None, P},
    {"TRUE", K, Token::None, P}, {"FALSE", K, Token::None, P}, {"ASSERT", K, Token::None, P},
    // Declarations and declarers.
    {"MODE", K, Token::None, P}, {"OP", K, Token::None, P}, {"PRIO", K, Token::None, P},
    {"PROC", K, Token::None, P}, {"LOC", K, Token::None, P}, {"HEAP", K, Token::None, P},
    {"FLEX", K, Token::None, P}, {"REF", K, Token::None, P}, {"STRUCT", K, Token::None, P},
    {"UNION", K, Token::None, P}, {"LONG", K, Token::None, P}, {"SHORT", K, Token::None, P},
    // Relations, selection and the pseudo-operators.
    {"IS", K, Token::None, P}, {"ISNT", K, Token::None, P}, {"OF", K, Token::None, P},
    {"AT", K, Token::None, P}, {"ANDF", K, Token::None, P}, {"ORF", K, Token::None, P},
    {"ANDTH", K, Token::None, P}, {"OREL", K, Token::None, P}, {"THEF", K, Token::None, P},
    {"ELSF", K, Token::None, P},
    // Extensions.
    {"DIAG", K, Token::None, P}, {"TRNSP", K, Token::None, P}, {"ROW", K, Token::None, P},
    {"COL", K, Token::None, P}, {"ENVIRON", K, Token::None, P}, {"CLASS", K, Token::None, P},
    {"NEW", K, Token::None, P}, {"ALIF", K, Token::None, P},
    // Comments and pragmats.
    {"CO", Style::Comment, Token::None, BoldRole::CommentCo},
    {"COMMENT", Style::Comment, Token::None, BoldRole::CommentWord},
    {"PR", Style::Pragmat, Token::None, BoldRole::PragmatPr},
    {"PRAGMAT", Style::Pragmat, Token::None, BoldRole::PragmatWord},
    // Mode words: reserved, and DOUBLE and QUAD from the prelude.
    {"INT", M, Token::None, P}, {"REAL", M, Token::None, P}, {"BOOL", M, Token::None, P},
    {"CHAR", M, Token::None, P}, {"STRING", M, Token::None, P}, {"BITS", M, Token::None, P},
    {"BYTES", M, Token::None, P}, {"COMPL", M, Token::None, P}, {"COMPLEX", M, Token::None, P},
    {"VOID", M, Token::None, P}, {"FORMAT", M, Token::None, P}, {"FILE", M, Token::None, P},
    {"CHANNEL", M, Token::None, P}, {"PIPE", M, Token::None, P}, {"SEMA", M, Token::None, P},
    {"SOUND", M, Token::None, P}, {"DOUBLE", M, Token::None, P}, {"QUAD", M, Token::None, P},
    // Operators of the standard prelude.
    {"ABS", O, Token::None, P}, {"ARG", O, Token::None, P}, {"BIN", O, Token::None, P},
    {"CONJ", O, Token::None, P}, {"DOWN", O, Token::None, P}, {"ENTIER", O, Token::None, P},
    {"I", O, Token::None, P}, {"IM", O, Token::None, P}, {"LENG", O, Token::None, P},
    {"ODD", O, Token::None, P}, {"RE", O, Token::None, P}, {"REPR", O, Token::None, P},
    {"ROUND", O, Token::None, P}, {"SHORTEN", O, Token::None, P}, {"SIGN", O, Token::None, P},
    {"UP", O, Token::None, P}, {"AND", O, Token::None, P}, {"OR", O, Token::None, P},
    {"NOT", O, Token::None, P}, {"XOR", O, Token::None, P}, {"SHL", O, Token::None, P},
    {"SHR", O, Token::None, P}, {"OVER", O, Token::None, P}, {"MOD", O, Token::None, P},
    {"ELEM", O, Token::None, P}, {"ELEMS", O, Token::None, P}, {"LWB", O, Token::None, P},
    {"UPB", O, Token::None, P}, {"EQ", O, Token::None, P}, {"NE", O, Token::None, P},
    {"LT", O, Token::None, P}, {"LE", O, Token::None, P}, {"GT", O, Token::None, P},
    {"GE", O, Token::None, P}, {"PLUSAB", O, Token::None, P}, {"MINUSAB", O, Token::None, P},
    {"TIMESAB", O, Token::None, P}, {"DIVAB", O, Token::None, P}, {"OVERAB", O, Token::None, P},
    {"MODAB", O, Token::None, P}, {"PLUSTO", O, Token::None, P}, {"LEVEL", O, Token::None, P},
    {"SET", O, Token::None, P}, {"CLEAR", O, Token::None, P}, {"ROL", O, Token::None, P},
    {"ROR", O, Token::None, P}, {"SORT", O, Token::None, P}, {"CHANNELS", O, Token::None, P},
    {"RATE", O, Token::None, P}, {"RESOLUTION", O, Token::None, P}, {"SAMPLES", O, Token::None, P},
};

constexpr int EntryCount = int(sizeof(Entries) / sizeof(Entries[0]));
constexpr int MaxLength = 10;
constexpr int BucketCount = MaxLength * 26;

constexpr int lengthOf(const char* text)
{
    int n = 0;
    while (text[n])
        ++n;
    return n;
}

constexpr int bucketOf(int length, char first)
{
    return (length - 1) * 26 + (first - 'A');
}

// Entry numbers in bucket order; bucket b holds order[start[b], start[b+1]).
struct Index {
    std::array<std::uint8_t, EntryCount> order{};
    std::array<std::uint16_t, BucketCount + 1> start{};
};

constexpr Index buildIndex()
{
    Index index;
    std::array<std::uint16_t, BucketCount + 1> count{};
    for (int e = 0; e < EntryCount; ++e)
        ++count[bucketOf(lengthOf(Entries[e].text), Entries[e].text[0]) + 1];
    for (int b = 0; b < BucketCount; ++b)
        count[b + 1] += count[b];
    index.start = count;
    for (int e = 0; e < EntryCount; ++e)
        index.order[count[bucketOf(lengthOf(Entries[e].text), Entries[e].text[0])]++] = std::uint8_t(e);
    return index;
}

constexpr Index WordIndex = buildIndex();
static_assert(EntryCount < 256, "entry numbers are bytes");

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
    if (length < 1 || length > MaxLength || text[0] < 'A' || text[0] > 'Z')
        return {};
    const int bucket = bucketOf(length, text[0]);
    for (int k = WordIndex.start[bucket]; k < WordIndex.start[bucket + 1]; ++k) {
        const Entry& e = Entries[WordIndex.order[k]];
        if (std::memcmp(e.text + 1, text + 1, size_t(length - 1)) == 0)
            return {e.style, e.token, e.role};
    }
    return {};
}

std::vector<const char*> reservedBoldWords()
{
    std::vector<const char*> words;
    for (const Entry& e : Entries)
        if ((e.style == Style::Keyword || e.style == Style::Mode) && e.role == BoldRole::Plain)
            words.push_back(e.text);
    return words;
}

}  // namespace a68
