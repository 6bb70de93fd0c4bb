// The monitor's readers. A stop is read back from the end of the text, as
// the prompt is what is known to be the monitor's; frames and their values
// forward, each value's lines read as a68g's show_item writes them for its
// mode (a structure's fields, a row's elements up to "N element(s)
// written", what a reference to the heap refers to).
#include "text/monitorlisting.h"

#include "text/a68gmode.h"

#include <vector>

namespace {

// One line without its line end, as a view into the caller's text, so that text must outlive it.
// `start` is the line's byte offset there, from which readMonitorTail works out where the
// program's output stops.
struct Line {
    qsizetype start;
    QByteArrayView text;
};

// Splits at each '\n' and makes a line of what follows the last one, even if that is empty:
// "a\nb\n" gives "a", "b" and "", and an empty text gives one empty line. So the last line is the
// one not yet ended, which mayBeStop and readMonitorTail rely on.
std::vector<Line> linesOf(QByteArrayView text)
{
    std::vector<Line> lines;
    qsizetype start = 0;
    // `<=` and not `<`: a text that ends in '\n' has start equal to its size here, and still needs
    // its empty last line.
    while (start <= text.size()) {
        qsizetype end = text.indexOf('\n', start);
        if (end < 0)
            end = text.size();
        lines.push_back({start, text.sliced(start, end - start)});
        start = end + 1;
    }
    return lines;
}

constexpr QByteArrayView ReasonWords[] = {"Breakpoint", "Temporary breakpoint (now removed)", "Watchpoint"};
constexpr QByteArrayView ErrorLine = "Monitor entered after an error";
constexpr QByteArrayView ClosingLine = "Genie finished in ";
constexpr QByteArrayView Threads[] = {"This is the main thread", "This is not the main thread"};
// A stop's lines at most: a reason, an echo of nine segments with their
// markers, the question, the thread and the prompt, and some to spare.
constexpr int MaxStopLines = 40;

// Writes `reason` only when it returns true; on false the caller's value stands. The temporary
// breakpoint is reported as a Step, and a watchpoint is recognised only with its opening
// parenthesis.
bool isReason(QByteArrayView line, MonitorStop::Reason& reason)
{
    if (line == "Breakpoint" || line.startsWith("Breakpoint (")) {
        reason = MonitorStop::Reason::Breakpoint;
        return true;
    }
    if (line == ReasonWords[1]) {
        reason = MonitorStop::Reason::Step;
        return true;
    }
    if (line.startsWith("Watchpoint (")) {
        reason = MonitorStop::Reason::Watchpoint;
        return true;
    }
    return false;
}

bool isThread(QByteArrayView line)
{
    return line == Threads[0] || line == Threads[1];
}

// "Terminate a68g (yes|no): ", the program name being a68g's own.
bool isQuestion(QByteArrayView line)
{
    return line.startsWith("Terminate ") && line.endsWith(" (yes|no): ");
}

// The arguments run opposite to startsWith: `part` is what has arrived so far, `whole` the text it
// may grow into. An empty `part` fits anything.
bool isPrefixOf(QByteArrayView part, QByteArrayView whole)
{
    return whole.startsWith(part);
}

// Whether `line`, not yet ended, may still become an echoed line.
bool mayBecomeEcho(QByteArrayView line)
{
    // With the whole prefix there, the full test decides. A shorter line can only be judged by its
    // shape, digits and then blanks: "12 " may still become an echo, "12x" may not.
    if (line.size() >= a68gecho::EchoPrefix)
        return a68gecho::isEchoLine(line);
    if (line.isEmpty())
        return true;
    qsizetype i = 0;
    while (i < line.size() && line[i] >= '0' && line[i] <= '9')
        ++i;
    if (i == 0)
        return false;
    while (i < line.size() && line[i] == ' ')
        ++i;
    return i == line.size();
}

// The characters taken in a marker line past the prefix columns. Missing one here would let a
// half-arrived stop be passed on as program output.
bool isMark(char c)
{
    return c == ' ' || c == '-' || c == '*' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

// Whether `line`, not yet ended, may still become a marker line or a
// segment of an echo.
bool mayBecomeBlockLine(QByteArrayView line)
{
    // Blanks through the prefix columns, then marks. An empty line stays a possible marker and
    // returns here, which is what makes reading line[0] further down valid.
    bool marker = true;
    for (qsizetype i = 0; i < line.size() && marker; ++i)
        marker = i < a68gecho::EchoPrefix ? line[i] == ' ' : isMark(line[i]);
    if (marker)
        return true;
    if (line.size() >= a68gecho::SegmentPrefix)
        return a68gecho::isSegmentLine(line);
    // A segment line still shorter than its prefix: a '.', then one digit from 1 to 9, then blanks
    // only.
    if (line[0] != '.' || (line.size() > 1 && !(line[1] >= '1' && line[1] <= '9')))
        return false;
    for (qsizetype i = 2; i < line.size(); ++i)
        if (line[i] != ' ')
            return false;
    return true;
}

// Whether `text`, which follows a line end of the program's output, may be
// the beginning of the monitor's stop or of a68g's closing line.
bool mayBeStop(QByteArrayView text)
{
    // Walks the lines through the order a stop has: reason, echo, block of markers and segments,
    // thread line, prompt. The closing line goes from First straight to End. Lines before the last
    // are complete and must match in full; the last may be cut off anywhere, so it need only be
    // able to grow into what is expected.
    enum class Expect { First, Echo, Block, Prompt, End } expect = Expect::First;
    const std::vector<Line> lines = linesOf(text);
    for (size_t i = 0; i < lines.size(); ++i) {
        const QByteArrayView line = lines[i].text;
        const bool last = i + 1 == lines.size();
        if (last) {
            switch (expect) {
            case Expect::First:
                // Both directions are tested, since the line may be shorter than the word
                // ("Breakp") or already longer ("Breakpoint (x").
                return line.isEmpty() || line.startsWith("Breakpoint") || line.startsWith("Watchpoint") ||
                       isPrefixOf(line, "Breakpoint") || isPrefixOf(line, ReasonWords[1]) ||
                       isPrefixOf(line, "Watchpoint") || isPrefixOf(line, ErrorLine) || isPrefixOf(line, ClosingLine) ||
                       line.startsWith(ClosingLine);
            case Expect::Echo: return mayBecomeEcho(line);
            case Expect::Block:
                return mayBecomeBlockLine(line) || isPrefixOf(line, "Terminate ") || line.startsWith("Terminate ") ||
                       isPrefixOf(line, Threads[0]) || isPrefixOf(line, Threads[1]);
            case Expect::Prompt: return isPrefixOf(line, MonitorPrompt);
            case Expect::End: return line.isEmpty();
            }
        }
        MonitorStop::Reason reason;
        switch (expect) {
        case Expect::First:
            // An empty line counts as a reason because an interrupt has no word of its own:
            // readMonitorTail takes an empty line above the echo for one.
            if (line.isEmpty() || isReason(line, reason) || line == ErrorLine)
                expect = Expect::Echo;
            else if (line.startsWith(ClosingLine) && line.endsWith(" seconds"))
                expect = Expect::End;
            else
                return false;
            break;
        case Expect::Echo:
            if (!a68gecho::isEchoLine(line))
                return false;
            expect = Expect::Block;
            break;
        // The state stays at Block for any number of markers, segments and questions; only the
        // thread line moves it on to the prompt.
        case Expect::Block:
            if (isThread(line))
                expect = Expect::Prompt;
            else if (!(a68gecho::isMarkerLine(line) || a68gecho::isSegmentLine(line) || isQuestion(line)))
                return false;
            break;
        case Expect::Prompt:
        // A complete line where the prompt is expected, or after the closing line, means that the
        // text went on, so this was not a stop that reaches to the end.
        case Expect::End: return false;
        }
    }
    return true;
}

// One value's lines, as a68g writes them.
class ItemReader {
public:
    // `at` is the caller's own index, held by reference and already past the value's first line.
    // Reading moves it over the lines the value takes up, so the caller goes on at the first line
    // that is not part of it.
    ItemReader(const std::vector<Line>& lines, size_t& at) : m_lines(lines), m_at(at) {}

    // What follows the mode (and name) on the value's first line, `rest`,
    // and the lines after it.
    void read(MonitorItem& item, QByteArrayView rest, std::optional<A68gMode> mode, int depth = 0)
    {
        // Each held value, element and field goes one level deeper, so this bounds the recursion
        // whatever the listing holds. The item is left Unshown and none of its further lines are
        // consumed.
        if (depth > 64) {
            item.form = MonitorItem::Form::Unshown;
            return;
        }
        // SELF: the structure it is inside of.
        if (mode && mode->kind == A68gMode::Kind::Plain && mode->word == "SELF" && !m_structures.empty())
            mode = m_structures.back();
        // What the reference refers to follows the ')' on the same line, and perhaps on later
        // lines. It is read as a Held child under the mode behind the REF; if the mode is unknown
        // or not a REF, the child is read without one.
        if (rest.startsWith(" refers to heap(")) {
            const qsizetype close = rest.indexOf(')');
            item.form = MonitorItem::Form::HeapName;
            MonitorItem held;
            held.kind = MonitorItem::Kind::Held;
            std::optional<A68gMode> sub;
            if (mode && mode->kind == A68gMode::Kind::Ref)
                sub = mode->parts[0];
            if (sub && sub->kind == A68gMode::Kind::Plain && sub->word == "SELF" && !m_structures.empty())
                sub = m_structures.back();
            if (sub)
                held.mode = spellA68gMode(*sub);
            read(held, close < 0 ? QByteArrayView() : rest.sliced(close + 1), sub, depth + 1);
            item.children.push_back(std::move(held));
            return;
        }
        if (rest.startsWith(" refers to frame(") || rest.startsWith(" refers to stack(")) {
            // " refers to " is 11 bytes long, so rest[11] is the first letter of "frame(" or
            // "stack(". Both words end at byte 17, where the address begins.
            item.form = rest[11] == 'f' ? MonitorItem::Form::FrameName : MonitorItem::Form::StackName;
            item.target = rest.sliced(17).toLongLong();
            const qsizetype close = rest.indexOf(')');
            // With a ')' the address is read again from between the parentheses: " refers to
            // frame(688)" has it at 20, so the three bytes from 17 give 688. The number read above
            // serves a line without one.
            if (close > 17)
                item.target = rest.sliced(17, close - 17).toLongLong();
            return;
        }
        if (rest.trimmed() == "= NIL") {
            item.form = MonitorItem::Form::Nil;
            return;
        }
        if (rest == " uninitialised value") {
            item.form = MonitorItem::Form::Uninitialised;
            return;
        }
        if (rest.contains("unprintable value or uninitialised value")) {
            item.form = MonitorItem::Form::Unshown;
            return;
        }
        if (rest.startsWith(", ") && rest.endsWith(" element(s)")) {
            row(item, rest, mode, depth);
            return;
        }
        if (rest.startsWith(" united-moid ")) {
            // Skips the 13 bytes of " united-moid ". The mode the union holds now comes next, and
            // `end` tells where it stops, so that the remainder is read as a value of that mode
            // and not of the union's.
            const QByteArrayView after = rest.sliced(13);
            qsizetype end = 0;
            const std::optional<A68gMode> now = readA68gMode(after, &end);
            item.form = MonitorItem::Form::United;
            MonitorItem held;
            held.kind = MonitorItem::Kind::Held;
            held.mode = (now ? spellA68gMode(*now) : after.trimmed().toByteArray());
            item.text = held.mode;
            read(held, now ? after.sliced(end) : QByteArrayView(), now, depth + 1);
            item.children.push_back(std::move(held));
            return;
        }
        // Tested after references, NIL and the uninitialised forms, so a PROC without a value gets
        // those forms and not Routine.
        if (mode && mode->kind == A68gMode::Kind::Proc) {
            item.form = MonitorItem::Form::Routine;
            item.text = rest.trimmed().toByteArray();
            return;
        }
        // Nothing on the first line means that fields follow, provided the mode is a structure,
        // COMPLEX, or unknown. With any other mode an empty rest becomes a Value with empty text.
        if (rest.trimmed().isEmpty() && (!mode || mode->kind == A68gMode::Kind::Struct || mode->word == "COMPLEX" ||
                                         mode->word == "LONG COMPLEX")) {
            structure(item, mode, depth);
            return;
        }
        item.form = MonitorItem::Form::Value;
        item.text = rest.trimmed().toByteArray();
    }

private:
    void row(MonitorItem& item, QByteArrayView rest, const std::optional<A68gMode>& mode, int depth)
    {
        item.form = MonitorItem::Form::Row;
        // Drops the leading ", " (2 bytes) and the trailing " element(s)" (11 bytes): ", 12
        // element(s)" leaves "12". The count is of the whole row, so it may be larger than the
        // number of children read below.
        item.elements = rest.sliced(2, rest.size() - 2 - 11).toInt();
        std::optional<A68gMode> element;
        if (mode) {
            // FLEX wraps the row's mode, so one layer is taken off to reach the mode of the
            // elements.
            const A68gMode* m = &*mode;
            if (m->kind == A68gMode::Kind::Flex)
                m = &m->parts[0];
            if (m->kind == A68gMode::Kind::Row)
                element = m->parts[0];
        }
        // An empty row returns before looking at further lines, so it consumes none of what
        // follows it.
        if (item.elements <= 0)
            return;
        while (m_at < m_lines.size()) {
            const QByteArrayView line = m_lines[m_at].text.trimmed();
            // The summary line ends this row and is consumed with it. A nested row takes its own
            // summary in its own call, so the one met here belongs to this level.
            if (line.endsWith("%)") && line.contains(" element(s) written (")) {
                ++m_at;
                return;
            }
            // Not an element: m_at stays where it is, so the line is left for whoever reads the
            // enclosing value or the next entry.
            if (!line.startsWith('['))
                return;
            const qsizetype close = line.indexOf(']');
            if (close < 0)
                return;
            // Moves on before read(), because an element that is itself a row or a structure takes
            // its further lines from m_at.
            ++m_at;
            MonitorItem e;
            e.kind = MonitorItem::Kind::Element;
            e.name = line.first(close + 1).toByteArray();
            if (element)
                e.mode = spellA68gMode(*element);
            // The rest of its line keeps the blank a68g writes before a value.
            const QByteArrayView full = m_lines[m_at - 1].text;
            read(e, full.sliced(full.indexOf(']') + 1), element, depth + 1);
            item.children.push_back(std::move(e));
        }
    }

    // A field's line: blanks, `MODE "name"`, the rest.
    static bool splitField(QByteArrayView line, QByteArrayView& mode, QByteArrayView& name, QByteArrayView& rest)
    {
        // Fields are indented past a frame's entries.
        if (!line.startsWith("      ") || a68gecho::isEchoLine(line))
            return false;
        // The text must be a mode followed by a quoted name. A line starting with "frame(" is the
        // next entry of the frame and must end the structure, not be taken as one of its fields.
        const QByteArrayView text = line.trimmed();
        const qsizetype open = text.indexOf('"');
        const qsizetype close = open < 0 ? -1 : text.indexOf('"', open + 1);
        if (open <= 0 || close < 0 || text.startsWith("frame("))
            return false;
        mode = text.first(open).trimmed();
        name = text.sliced(open + 1, close - open - 1);
        // Cut from the untrimmed line, after its second quote: read() recognises the forms by
        // their leading blank, as in " refers to heap(".
        rest = line.sliced(line.indexOf('"', line.indexOf('"') + 1) + 1);
        return true;
    }

    void structure(MonitorItem& item, const std::optional<A68gMode>& mode, int depth)
    {
        item.form = MonitorItem::Form::Structure;
        // COMPLEX is a structure of two REALs to the monitor; a structure
        // whose mode a68g shortened has as many fields as follow.
        const bool known = mode && mode->kind == A68gMode::Kind::Struct;
        // The number of fields limits how many lines are taken, so a structure within another
        // leaves the outer one's remaining fields alone. 4096 is only a ceiling for an unknown
        // mode, where the first line that is no field ends the loop.
        const size_t fields = known ? mode->parts.size() : mode ? 2 : 4096;
        // Pushed while its fields are read, so that SELF in them resolves to this structure. It is
        // popped after the loop, which a `break` also reaches, so the stack stays balanced.
        if (known)
            m_structures.push_back(*mode);
        for (size_t f = 0; f < fields && m_at < m_lines.size(); ++f) {
            QByteArrayView fieldMode, name, rest;
            if (!splitField(m_lines[m_at].text, fieldMode, name, rest))
                break;
            ++m_at;
            MonitorItem field;
            field.kind = MonitorItem::Kind::Named;
            field.name = name.toByteArray();
            field.mode = fieldMode.toByteArray();
            std::optional<A68gMode> m;
            // With a known mode the field's mode is taken by position, and the line's own spelling
            // is kept only as text. Without one, the spelling on the line is all there is to go
            // by.
            if (known)
                m = mode->parts[f];
            else
                m = readA68gMode(fieldMode);
            read(field, rest, m, depth + 1);
            item.children.push_back(std::move(field));
        }
        if (known)
            m_structures.pop_back();
    }

    const std::vector<Line>& m_lines;
    size_t& m_at;
    std::vector<A68gMode> m_structures;  // being read, innermost last
};

// "     frame(688=240+448) TEXT": the entry's address and its text.
bool splitEntry(QByteArrayView line, qint64& address, QByteArrayView& text)
{
    // Five blanks and "frame(" are 11 bytes, so the address runs from byte 11 to the '=': 688 in
    // the example above. The text starts after the first ") ".
    if (!line.startsWith("     frame("))
        return false;
    const qsizetype equals = line.indexOf('=');
    const qsizetype close = line.indexOf(") ");
    if (equals < 0 || close < 0 || equals > close)
        return false;
    address = line.sliced(11, equals - 11).toLongLong();
    text = line.sliced(close + 2);
    return true;
}

// `at` must already be past the entry's own line, whose text comes in as `text`; on return it is
// past the lines of the entry's value too. The reader is new for each entry, so no structure of an
// earlier entry can be taken for SELF.
MonitorItem readEntry(const std::vector<Line>& lines, size_t& at, qint64 address, QByteArrayView text)
{
    MonitorItem item;
    item.address = address;
    ItemReader reader(lines, at);
    // For entries that have a mode but no quoted name: the value begins where readA68gMode stops.
    const auto byMode = [&](MonitorItem::Kind kind, QByteArrayView after) {
        item.kind = kind;
        qsizetype end = 0;
        const std::optional<A68gMode> mode = readA68gMode(after, &end);
        // Where the mode ends is unknown, and so is where the value begins: the raw text is kept
        // as the mode and nothing more is read.
        if (!mode) {
            item.mode = after.toByteArray();
            item.form = MonitorItem::Form::Unshown;
            return;
        }
        item.mode = spellA68gMode(*mode);
        reader.read(item, after.sliced(end), mode);
    };
    if (text.startsWith("LOC ")) {
        byMode(MonitorItem::Kind::Local, text.sliced(4));
        return item;
    }
    if (text.startsWith("internal ")) {
        byMode(MonitorItem::Kind::Internal, text.sliced(9));
        return item;
    }
    const qsizetype open = text.indexOf('"');
    const qsizetype close = open < 0 ? -1 : text.indexOf('"', open + 1);
    // No mode with a quoted name after it: the text is kept whole, as an internal entry without a
    // value.
    if (open <= 0 || close < 0) {
        item.kind = MonitorItem::Kind::Internal;
        item.form = MonitorItem::Form::Unshown;
        item.text = text.toByteArray();
        return item;
    }
    item.kind = MonitorItem::Kind::Named;
    item.mode = text.first(open).trimmed().toByteArray();
    item.name = text.sliced(open + 1, close - open - 1).toByteArray();
    reader.read(item, text.sliced(close + 1), readA68gMode(item.mode));
    return item;
}

// "Stack frame 5 at frame(608), level=6, size=96 bytes"
bool readHeader(QByteArrayView line, MonitorFrame& frame)
{
    // Picks each number out by the word before it; in the example above number is 5, address 608
    // and level 6. A part that is not there leaves its member as it was.
    if (!line.startsWith("Stack frame "))
        return false;
    frame.number = line.sliced(12).toInt();
    qsizetype space = line.indexOf(' ', 12);
    if (space > 12)
        frame.number = line.sliced(12, space - 12).toInt();
    const qsizetype at = line.indexOf("at frame(");
    if (at >= 0) {
        const qsizetype close = line.indexOf(')', at);
        if (close > at + 9)
            frame.address = line.sliced(at + 9, close - at - 9).toLongLong();
    }
    const qsizetype level = line.indexOf("level=");
    if (level >= 0) {
        const qsizetype comma = line.indexOf(',', level);
        if (comma > level + 6)
            frame.level = line.sliced(level + 6, comma - level - 6).toInt();
    }
    return true;
}

// `word` must include the opening parenthesis, as the number is read from right after it to the
// next ')'. Gives 0 if the word or the number is not there.
qint64 linkOf(QByteArrayView line, QByteArrayView word)
{
    const qsizetype at = line.indexOf(word);
    if (at < 0)
        return 0;
    const qsizetype from = at + word.size();
    const qsizetype close = line.indexOf(')', from);
    return close > from ? line.sliced(from, close - from).toLongLong() : 0;
}

}  // namespace

// Reads backwards: prompt, thread line, perhaps a question, the echo's block, the echo, the
// reason. A mismatch returns at once, so `start` and `outputEnd` are set only if the whole stop
// was recognised, while `question` and `asked` may be set without the rest.
MonitorTail readMonitorTail(QByteArrayView text, const A68gEchoSource& source)
{
    MonitorTail tail;
    const std::vector<Line> lines = linesOf(text);
    // Signed, because the steps back may take it below 0.
    int i = int(lines.size()) - 1;
    if (i >= 0 && isQuestion(lines[i].text)) {
        tail.question = true;
        tail.stop.asked = true;
        tail.stop.reason = MonitorStop::Reason::Interrupt;
        --i;
    } else {
        // The prompt alone would not do, as a program can print the same characters; the thread
        // line must stand right above it.
        if (i < 2 || lines[i].text != MonitorPrompt || !isThread(lines[i - 1].text))
            return tail;
        i -= 2;
        if (i >= 0 && isQuestion(lines[i].text)) {
            tail.stop.asked = true;
            --i;
        }
    }
    // Goes back over the markers and segments to the echo's first line, remembering the block's
    // last. An echo with nothing under it (i == blockEnd) is not accepted.
    const int blockEnd = i;
    while (i >= 0 && (a68gecho::isMarkerLine(lines[i].text) || a68gecho::isSegmentLine(lines[i].text)))
        --i;
    int number = 0;
    if (i < 0 || i == blockEnd || !a68gecho::isEchoLine(lines[i].text, &number))
        return tail;
    A68gEcho echo;
    echo.start(lines[i].text, number);
    // The block was found backwards by the look of its lines; now it is put together forwards, and
    // each line must also fit the echo begun above.
    for (int k = i + 1; k <= blockEnd; ++k)
        if (!echo.take(lines[k].text))
            return tail;
    const A68gMark mark = findUnitMark(echo);
    if (!mark.found)
        return tail;
    const int word = i - 1;
    if (word < 0)
        return tail;
    MonitorStop::Reason reason = MonitorStop::Reason::Interrupt;
    const QByteArrayView w = lines[word].text;
    // The line end before the reason belongs to the stop: in "abc\nBreakpoint\n" the reason starts
    // at 4, so start is 3 and the output is "abc". Without a line before it, start is 0.
    qsizetype start = lines[word].start > 0 ? lines[word].start - 1 : 0;
    qsizetype outputEnd = start;
    if (w.isEmpty()) {
        // "\n\n" and the echo: the line before the empty one has ended.
        if (lines[word].start == 0)
            return tail;
        reason = MonitorStop::Reason::Interrupt;
    } else if (w == ErrorLine) {
        reason = MonitorStop::Reason::Error;
        // The report's line end is a plain run's too.
        outputEnd = lines[word].start;
    } else if (!isReason(w, reason)) {
        return tail;
    }
    tail.stop.reason = reason;
    const A68gPlace place = source.place(echo, mark, true);
    tail.stop.line = place.line;
    tail.stop.column = place.column;
    tail.stop.byteOffset = place.byteOffset;
    tail.start = start;
    tail.outputEnd = outputEnd;
    return tail;
}

MonitorStart readMonitorStart(QByteArrayView text, const A68gEchoSource& source)
{
    MonitorStart start;
    // Only the stop is kept of the tail; the diagnostics are found separately, from the front.
    start.stop = readMonitorTail(text, source).stop;
    static constexpr QByteArrayView Banner = "Algol 68 Genie ";
    qsizetype banner = text.startsWith(Banner) ? 0 : -1;
    if (banner < 0) {
        const qsizetype at = text.indexOf(QByteArray("\n") + Banner.toByteArray());
        // The banner counts only at the start of a line. The 1 added skips the '\n' found with it,
        // so the diagnostics keep their last line end. With the banner at 0 or absent, there are
        // none.
        banner = at < 0 ? -1 : at + 1;
    }
    if (banner > 0)
        start.diagnostics = text.first(banner).toByteArray();
    return start;
}

qsizetype monitorOutputStart(QByteArrayView answer)
{
    // The result is where the output begins in `answer`, or -1 if the answer does not start with
    // MonitorContinuing.
    return answer.startsWith(MonitorContinuing) ? MonitorContinuing.size() : -1;
}

qsizetype monitorCertainOutput(QByteArrayView output)
{
    // Only the last lines can begin a stop that reaches to the end.
    std::vector<qsizetype> ends;
    // Collects line ends from the last backwards, at most MaxStopLines of them. The test for 0
    // matters because lastIndexOf takes -1 to mean the last byte and would start over from the
    // end.
    for (qsizetype at = output.lastIndexOf('\n'); at >= 0 && int(ends.size()) < MaxStopLines;
         at = at > 0 ? output.lastIndexOf('\n', at - 1) : -1)
        ends.push_back(at);
    // Earliest line end first, so that a stop is held back from its beginning and not from some
    // later line of it. "abc\nBreak" gives 3, as "Break" may become "Breakpoint"; "abc\nBread"
    // gives 9, all of it.
    for (auto it = ends.rbegin(); it != ends.rend(); ++it)
        if (mayBeStop(output.sliced(*it + 1)))
            return *it;
    return output.size();
}

QByteArrayView monitorOutputAtEnd(QByteArrayView output)
{
    if (!output.endsWith(" seconds\n"))
        return output;
    const qsizetype at = output.lastIndexOf(QByteArray("\n") + ClosingLine.toByteArray());
    // The closing line must be the last: the next '\n' after its start has to be the final byte.
    // The line end before it goes as well, so "abc\nGenie finished in 0.1 seconds\n" gives "abc".
    if (at < 0 || output.indexOf('\n', at + 1) != output.size() - 1)
        return output;
    return output.first(at);
}

std::optional<QString> monitorError(QByteArrayView answer)
{
    static constexpr QByteArrayView Word = ": monitor error: ";
    const qsizetype at = answer.indexOf(Word);
    if (at < 0)
        return std::nullopt;
    // The message runs to the end of its line, less one final full stop. No message gives nullopt,
    // which differs from one with empty text.
    QByteArrayView why = answer.sliced(at + Word.size());
    const qsizetype eol = why.indexOf('\n');
    if (eol >= 0)
        why = why.first(eol);
    if (why.endsWith('.'))
        why.chop(1);
    return QString::fromUtf8(why);
}

QList<A68gPlace> readMonitorBreakpoints(QByteArrayView answer, const A68gEchoSource& source)
{
    QList<A68gPlace> places;
    const std::vector<Line> lines = linesOf(answer);
    A68gEcho echo;
    // Closes the echo being read and adds its place if a mark is found in it. An echo without one
    // adds nothing, so the list may be shorter than the number of echoes.
    const auto done = [&] {
        if (echo.open) {
            const A68gMark mark = findUnitMark(echo);
            if (mark.found)
                places << source.place(echo, mark, true);
        }
        echo.open = false;
    };
    for (const Line& line : lines) {
        if (echo.take(line.text))
            continue;
        // The line did not belong to the open echo, so that one is finished before this line may
        // start another.
        done();
        int number = 0;
        if (a68gecho::isEchoLine(line.text, &number))
            echo.start(line.text, number);
    }
    // No line follows the last echo to close it, so it is closed here.
    done();
    return places;
}

qint64 readMonitorCall(QByteArrayView answer)
{
    // The first frame header decides; 0 stands for an answer without one.
    for (const Line& line : linesOf(answer)) {
        MonitorFrame frame;
        if (readHeader(line.text, frame))
            return frame.address;
    }
    return 0;
}

MonitorStack readMonitorStack(QByteArrayView listing, const A68gEchoSource& source, int asked)
{
    MonitorStack stack;
    const std::vector<Line> lines = linesOf(listing);
    A68gEcho echo;
    A68gPlace place;
    bool placed = false;
    bool inEntries = false;
    size_t i = 0;
    while (i < lines.size()) {
        const QByteArrayView line = lines[i].text;
        // A frame's echo comes before its header. Among the entries, lines are not offered to the
        // echo, as the lines of a value could look like part of one.
        if (!inEntries && echo.take(line)) {
            ++i;
            continue;
        }
        int number = 0;
        MonitorFrame frame;
        if (readHeader(line, frame)) {
            // The echo just read belongs to the frame this header opens, so its place is worked
            // out now.
            if (echo.open) {
                const A68gMark mark = findUnitMark(echo);
                placed = mark.found;
                if (placed)
                    place = source.place(echo, mark, true);
            }
            echo.open = false;
            if (placed) {
                frame.line = place.line;
                frame.column = place.column;
                frame.byteOffset = place.byteOffset;
            }
            // Cleared so that a frame listed without an echo does not get the place of the one
            // before it.
            placed = false;
            stack.frames.push_back(frame);
            inEntries = false;
            ++i;
            continue;
        }
        if (a68gecho::isEchoLine(line, &number)) {
            // The next frame's place: this frame's names are done.
            echo.start(line, number);
            inEntries = false;
            ++i;
            continue;
        }
        // Before the first header there is no frame to add to, and stack.frames.back() would not
        // be valid.
        if (stack.frames.isEmpty()) {
            ++i;
            continue;
        }
        MonitorFrame& current = stack.frames.back();
        qint64 address = 0;
        QByteArrayView text;
        if (line.startsWith("Dynamic link=")) {
            current.dynamicLink = linkOf(line, "Dynamic link=frame(");
            current.staticLink = linkOf(line, "static link=frame(");
            current.parameters = linkOf(line, "parameters=frame(");
        } else if (line.startsWith("Procedure frame=")) {
            current.procedure = line.endsWith("yes");
        } else if (line == "In main thread" || line == "Not in main thread") {
            // The thread line is the last of the frame's heading; only after it are lines read as
            // entries.
            inEntries = true;
        } else if (inEntries && splitEntry(line, address, text)) {
            // Steps past the entry's line first, since readEntry moves `i` on over the value's
            // further lines. The `continue` then keeps the increment at the end of the loop from
            // skipping a line.
            ++i;
            current.items.push_back(readEntry(lines, i, address, text));
            continue;
        } else if (inEntries && !current.items.isEmpty() && current.items.back().form == MonitorItem::Form::Value) {
            // A string with a line end in it goes on over the next line.
            current.items.back().text += '\n' + line.toByteArray();
        }
        ++i;
    }
    // As many frames as were asked for may mean that more lie further out: with 10 asked, 9 frames
    // are the whole stack, but 10 are not known to be.
    stack.complete = stack.frames.size() < asked;
    return stack;
}
