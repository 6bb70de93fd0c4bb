#include "app/sourceeditor.h"

#include "app/commanderror.h"
#include "app/javalexer.h"
#include "app/progress.h"
#include "document/documentfile.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPalette>
#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>

namespace {

// Scintilla reports insertions and deletions to the widget only for the
// modification types in this mask. The "before" notifications carry all the
// change bars need; the "after" ones would also make QScintilla's
// accessibility code count the characters from the start of the text on
// every edit, which costs milliseconds per keystroke in a large file.
constexpr int EditEventMask = QsciScintillaBase::SC_MOD_BEFOREINSERT | QsciScintillaBase::SC_MOD_BEFOREDELETE;

constexpr int ColumnsToScroll = 1024;
const QColor ChangeBarColour(252, 233, 0);
const QColor SeparatorColour(128, 128, 128);
const QColor FoldColumnColour(128, 128, 128);
const QColor RightMarginColour(192, 192, 192);

bool isBracket(char c)
{
    return c == '(' || c == ')' || c == '[' || c == ']' || c == '{' || c == '}';
}

bool isQuote(char c)
{
    return c == '"' || c == '\'';
}

// QScintilla's accessible text interface turns every byte position into a
// character offset by counting from the start of the text, and it does so on
// every update of the view once it exists: a keystroke at the end of a large
// file then costs a scan of the whole file. Qt creates that interface for
// any focus change, whether or not an assistive tool is listening. Unless one
// is active when the editor is first asked for, it gets a plain widget
// interface instead.
QAccessibleInterface* plainEditorAccessible(const QString& className, QObject* object)
{
    if (className == QLatin1String("SourceEditor") && object && object->isWidgetType() && !QAccessible::isActive())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::EditableText);
    return nullptr;
}

int keyOf(int key, Qt::KeyboardModifiers modifiers)
{
    return key | int(modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

}  // namespace

SourceEditor::SourceEditor(QWidget* parent) : QsciScintilla(parent), m_lexer(new JavaLexer(this))
{
    m_baseFont = QFont(QStringLiteral("Courier New"));
    m_baseFont.setStyleHint(QFont::TypeWriter);
    m_baseFont.setFixedPitch(true);
    m_direct = reinterpret_cast<DirectFunction>(SendScintillaPtrResult(SCI_GETDIRECTFUNCTION));
    m_directPointer = SendScintillaPtrResult(SCI_GETDIRECTPOINTER);
    static const bool factoryInstalled = (QAccessible::installFactory(plainEditorAccessible), true);
    Q_UNUSED(factoryInstalled);
    setUtf8(true);
    setEolMode(EolWindows);
    SendScintilla(SCI_SETMODEVENTMASK, EditEventMask);
    // The lexer gets its fonts before it is attached, so that the editor
    // styles itself once.
    QFont font = m_baseFont;
    font.setPointSize(m_fontSize);
    m_lexer->setBaseFont(font);
    setLexer(m_lexer);
    setUpLook();
    applyFont();
    setUpKeys();
    setUpOwnKeys();

    connect(this, &QsciScintillaBase::SCN_MODIFIED, this, &SourceEditor::onModified);
    connect(this, &QsciScintillaBase::SCN_UPDATEUI, this, &SourceEditor::onUpdateUi);
}

SourceEditor::~SourceEditor() = default;

void SourceEditor::setUpLook()
{
    setFocusPolicy(Qt::ClickFocus);  // no tab stop: a click or a command gives it the focus
    setTabWidth(4);
    setIndentationsUseTabs(false);
    setIndentationWidth(2);  // block indent
    setAutoIndent(true);
    setWhitespaceVisibility(WsInvisible);
    setEolVisibility(false);
    setEdgeMode(EdgeLine);
    setEdgeColumn(80);
    setEdgeColor(RightMarginColour);
    setCaretLineVisible(false);
    SendScintilla(SCI_SETCARETSTYLE, CARETSTYLE_LINE);
    SendScintilla(SCI_SETVIRTUALSPACEOPTIONS, SCVS_USERACCESSIBLE | SCVS_RECTANGULARSELECTION);
    SendScintilla(SCI_SETHSCROLLBAR, 1);
    SendScintilla(SCI_SETSCROLLWIDTHTRACKING, 0);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    SendScintilla(SCI_SETPASTECONVERTENDINGS, 1);
    // Highlighting the text before a far jump (Ctrl+End in a large file)
    // would hold the window for seconds; Scintilla does what fits in a
    // moment and the rest while the user is idle. Only up to the view: text
    // after it is styled when it comes into view, so that an edit near the
    // start does not set off a restyling of everything behind it.
    SendScintilla(SCI_SETIDLESTYLING, SC_IDLESTYLING_TOVISIBLE);
    setBraceMatching(NoBraceMatch);  // brackets and quotes are marked by markBrackets()
    viewport()->setCursor(Qt::IBeamCursor);

    const QPalette pal = QApplication::palette();
    setSelectionBackgroundColor(pal.color(QPalette::Active, QPalette::Highlight));
    setSelectionForegroundColor(pal.color(QPalette::Active, QPalette::HighlightedText));

    // The gutter: marks, line numbers, change bars, separator, fold column.
    setMargins(5);
    setMarginType(MarksMargin, SymbolMargin);
    setMarginWidth(MarksMargin, 24);
    setMarginMarkerMask(MarksMargin, 0x3FF);
    setMarginType(LineNumberMargin, NumberMargin);
    setMarginMarkerMask(LineNumberMargin, 0);
    setMarginType(ChangesMargin, SymbolMargin);
    setMarginWidth(ChangesMargin, 4);
    setMarginMarkerMask(ChangesMargin, 1 << ChangeMarker);
    setMarginType(SeparatorMargin, SymbolMarginColor);
    setMarginWidth(SeparatorMargin, 2);
    setMarginMarkerMask(SeparatorMargin, 0);
    setMarginBackgroundColor(SeparatorMargin, SeparatorColour);
    setMarginType(FoldMargin, SymbolMarginColor);
    setMarginWidth(FoldMargin, 10);
    setMarginMarkerMask(FoldMargin, 0);
    setMarginBackgroundColor(FoldMargin, FoldColumnColour);
    for (int m = MarksMargin; m <= FoldMargin; ++m)
        setMarginSensitivity(m, false);
    // The margins' colours and font follow in applyFont().

    SendScintilla(SCI_MARKERDEFINE, ChangeMarker, SC_MARK_FULLRECT);
    SendScintilla(SCI_MARKERSETBACK, ChangeMarker, ChangeBarColour);
    SendScintilla(SCI_MARKERSETFORE, ChangeMarker, ChangeBarColour);
    for (int n = 0; n < 10; ++n) {
        SendScintilla(SCI_MARKERDEFINE, n, SC_MARK_CHARACTER + '0' + n);
        SendScintilla(SCI_MARKERSETFORE, n, QColor(Qt::darkBlue));
    }

    SendScintilla(SCI_INDICSETSTYLE, WordMarkIndicator, INDIC_ROUNDBOX);
    SendScintilla(SCI_INDICSETFORE, WordMarkIndicator, QColor(Qt::darkCyan));
}

void SourceEditor::applyFont()
{
    QFont font = m_baseFont;
    font.setPointSize(m_fontSize);
    m_lexer->setBaseFont(font);
    // setLexer and font changes reset the margins' look; restore it.
    const QPalette pal = QApplication::palette();
    SendScintilla(SCI_STYLESETFONT, STYLE_BRACELIGHT, font.family().toUtf8().constData());
    SendScintilla(SCI_STYLESETSIZE, STYLE_BRACELIGHT, m_fontSize);
    SendScintilla(SCI_STYLESETBOLD, STYLE_BRACELIGHT, 1);
    SendScintilla(SCI_STYLESETFORE, STYLE_BRACELIGHT, QColor(Qt::black));
    SendScintilla(SCI_STYLESETBACK, STYLE_BRACELIGHT, QColor(Qt::white));
    setMarginsFont(font);
    setMarginsBackgroundColor(pal.color(QPalette::Button));
    setMarginsForegroundColor(pal.color(QPalette::ButtonText));
    SendScintilla(SCI_SETSCROLLWIDTH, ColumnsToScroll * SendScintilla(SCI_TEXTWIDTH, STYLE_DEFAULT, "M"));
    m_lineNumberDigits = 0;
    updateLineNumberWidth();
}

void SourceEditor::setFontSize(int points)
{
    m_fontSize = qBound(FontMin, points, FontMax);
    applyFont();
}

void SourceEditor::updateLineNumberWidth()
{
    int digits = 2;  // at least two digits wide
    for (long lines = SendScintilla(SCI_GETLINECOUNT); lines >= 100; lines /= 10)
        ++digits;
    if (digits == m_lineNumberDigits)
        return;
    m_lineNumberDigits = digits;
    const QByteArray sample(digits, '9');
    setMarginWidth(LineNumberMargin,
                   int(SendScintilla(SCI_TEXTWIDTH, STYLE_LINENUMBER, sample.constData())) + 3);
}

// The key table: the commands Scintilla has, each on its keys; everything
// else the editor does not take.
void SourceEditor::setUpKeys()
{
    QsciCommandSet* set = standardCommands();
    set->clearKeys();
    set->clearAlternateKeys();
    const int C = Qt::CTRL, S = Qt::SHIFT, A = Qt::ALT;
    struct Binding {
        QsciCommand::Command command;
        int key;
        int alternate;
    };
    const Binding table[] = {
        {QsciCommand::LineUp, Qt::Key_Up, 0},
        {QsciCommand::LineUpExtend, S | Qt::Key_Up, 0},
        {QsciCommand::LineDown, Qt::Key_Down, 0},
        {QsciCommand::LineDownExtend, S | Qt::Key_Down, 0},
        {QsciCommand::CharLeft, Qt::Key_Left, 0},
        {QsciCommand::CharLeftExtend, S | Qt::Key_Left, 0},
        {QsciCommand::CharRight, Qt::Key_Right, 0},
        {QsciCommand::CharRightExtend, S | Qt::Key_Right, 0},
        {QsciCommand::WordLeft, C | Qt::Key_Left, 0},
        {QsciCommand::WordLeftExtend, C | S | Qt::Key_Left, 0},
        {QsciCommand::WordRight, C | Qt::Key_Right, 0},
        {QsciCommand::WordRightExtend, C | S | Qt::Key_Right, 0},
        {QsciCommand::LineScrollUp, C | Qt::Key_Up, 0},
        {QsciCommand::LineScrollDown, C | Qt::Key_Down, 0},
        {QsciCommand::PageUp, Qt::Key_PageUp, 0},
        {QsciCommand::PageUpExtend, S | Qt::Key_PageUp, 0},
        {QsciCommand::PageDown, Qt::Key_PageDown, 0},
        {QsciCommand::PageDownExtend, S | Qt::Key_PageDown, 0},
        {QsciCommand::StutteredPageUp, C | Qt::Key_PageUp, 0},
        {QsciCommand::StutteredPageUpExtend, C | S | Qt::Key_PageUp, 0},
        {QsciCommand::StutteredPageDown, C | Qt::Key_PageDown, 0},
        {QsciCommand::StutteredPageDownExtend, C | S | Qt::Key_PageDown, 0},
        {QsciCommand::Home, Qt::Key_Home, 0},
        {QsciCommand::HomeExtend, S | Qt::Key_Home, 0},
        {QsciCommand::LineEnd, Qt::Key_End, 0},
        {QsciCommand::LineEndExtend, S | Qt::Key_End, 0},
        {QsciCommand::DocumentStart, C | Qt::Key_Home, 0},
        {QsciCommand::DocumentStartExtend, C | S | Qt::Key_Home, 0},
        {QsciCommand::DocumentEnd, C | Qt::Key_End, 0},
        {QsciCommand::DocumentEndExtend, C | S | Qt::Key_End, 0},
        {QsciCommand::LineUpRectExtend, A | S | Qt::Key_Up, 0},
        {QsciCommand::LineDownRectExtend, A | S | Qt::Key_Down, 0},
        {QsciCommand::CharLeftRectExtend, A | S | Qt::Key_Left, 0},
        {QsciCommand::CharRightRectExtend, A | S | Qt::Key_Right, 0},
        {QsciCommand::PageUpRectExtend, A | S | Qt::Key_PageUp, 0},
        {QsciCommand::PageDownRectExtend, A | S | Qt::Key_PageDown, 0},
        {QsciCommand::HomeRectExtend, A | S | Qt::Key_Home, 0},
        {QsciCommand::LineEndRectExtend, A | S | Qt::Key_End, 0},
        {QsciCommand::SelectionCopy, C | Qt::Key_C, C | Qt::Key_Insert},
        {QsciCommand::SelectionCut, C | Qt::Key_X, S | Qt::Key_Delete},
        {QsciCommand::Paste, C | Qt::Key_V, S | Qt::Key_Insert},
        {QsciCommand::Delete, Qt::Key_Delete, 0},
        {QsciCommand::DeleteBack, Qt::Key_Backspace, S | Qt::Key_Backspace},
        {QsciCommand::DeleteWordLeft, C | Qt::Key_Backspace, 0},
        {QsciCommand::DeleteWordRightEnd, C | Qt::Key_T, 0},
        {QsciCommand::LineDelete, C | Qt::Key_Y, 0},
        {QsciCommand::DeleteLineRight, C | S | Qt::Key_Y, 0},
        {QsciCommand::Undo, C | Qt::Key_Z, A | Qt::Key_Backspace},
        {QsciCommand::Redo, C | S | Qt::Key_Z, A | S | Qt::Key_Backspace},
        {QsciCommand::Newline, Qt::Key_Return, C | Qt::Key_M},
        {QsciCommand::SelectAll, C | Qt::Key_A, 0},
        // Tab and Shift+Tab are bound, but move the focus before they get here.
        {QsciCommand::Tab, Qt::Key_Tab, 0},
        {QsciCommand::Backtab, S | Qt::Key_Backtab, 0},
    };
    for (const Binding& b : table) {
        QsciCommand* command = set->find(b.command);
        if (!command)
            continue;
        command->setKey(b.key);
        command->setAlternateKey(b.alternate);
    }
}

void SourceEditor::setUpOwnKeys()
{
    const int C = Qt::ControlModifier, S = Qt::ShiftModifier, A = Qt::AltModifier;
    m_ownKeys = {
        {Qt::Key_Insert, &SourceEditor::toggleOvertype},
        {C | Qt::Key_N, &SourceEditor::openLine},
        {C | S | Qt::Key_I, &SourceEditor::blockIndent},
        {C | S | Qt::Key_U, &SourceEditor::blockUnindent},
        {C | S | Qt::Key_B, &SourceEditor::gotoMatchingBracket},
        {C | S | Qt::Key_N, &SourceEditor::setSelectionModeStream},
        {C | S | Qt::Key_C, &SourceEditor::setSelectionModeColumn},
        {C | S | Qt::Key_L, &SourceEditor::setSelectionModeLines},
        {A | Qt::Key_M, &SourceEditor::toggleWordMark},
        {C | A | S | Qt::Key_PageUp, &SourceEditor::columnSelectToViewTop},
        {C | A | S | Qt::Key_PageDown, &SourceEditor::columnSelectToViewBottom},
        {C | A | S | Qt::Key_Home, &SourceEditor::columnSelectToTextStart},
        {C | A | S | Qt::Key_End, &SourceEditor::columnSelectToTextEnd},
        {Qt::Key_Enter, nullptr},  // the keypad's Enter breaks the line like Return
    };
    // Shift turns the digit keys into other symbols on many layouts; match
    // both the digit and what Shift makes of it on a US layout.
    static const int shifted[10] = {Qt::Key_ParenRight, Qt::Key_Exclam, Qt::Key_At, Qt::Key_NumberSign,
                                    Qt::Key_Dollar, Qt::Key_Percent, Qt::Key_AsciiCircum,
                                    Qt::Key_Ampersand, Qt::Key_Asterisk, Qt::Key_ParenLeft};
    for (int n = 0; n < 10; ++n) {
        m_bookmarkKeys.insert(C | (Qt::Key_0 + n), n);
        m_bookmarkKeys.insert(C | S | (Qt::Key_0 + n), n + 10);
        m_bookmarkKeys.insert(C | S | shifted[n], n + 10);
    }
}

bool SourceEditor::event(QEvent* e)
{
    if (e->type() == QEvent::ShortcutOverride) {
        auto* ke = static_cast<QKeyEvent*>(e);
        const int key = keyOf(ke->key(), ke->modifiers());
        if (m_ownKeys.contains(key) || m_bookmarkKeys.contains(key)) {
            e->accept();
            return true;
        }
    }
    return QsciScintilla::event(e);
}

void SourceEditor::keyPressEvent(QKeyEvent* e)
{
    const int key = keyOf(e->key(), e->modifiers() & ~Qt::KeypadModifier);
    if (auto it = m_ownKeys.constFind(key); it != m_ownKeys.constEnd()) {
        if (*it)
            (this->**it)();
        else
            SendScintilla(SCI_NEWLINE);
        e->accept();
        return;
    }
    if (auto it = m_bookmarkKeys.constFind(key); it != m_bookmarkKeys.constEnd()) {
        if (*it >= 10)
            setBookmark(*it - 10);
        else
            gotoBookmark(*it);
        e->accept();
        return;
    }
    QsciScintilla::keyPressEvent(e);
}

bool SourceEditor::focusNextPrevChild(bool next)
{
    // Tab and Shift+Tab move the focus on; the editor never takes them.
    return QWidget::focusNextPrevChild(next);
}

QByteArrayView SourceEditor::bytes() const
{
    const auto* data = static_cast<const char*>(SendScintillaPtrResult(SCI_GETCHARACTERPOINTER));
    return QByteArrayView(data, byteLength());
}

QByteArrayView SourceEditor::bytesFrom(qsizetype start) const
{
    const qsizetype length = byteLength();
    if (start >= length)
        return {};
    const auto* text = reinterpret_cast<const char*>(
        m_direct(m_directPointer, SCI_GETRANGEPOINTER, uintptr_t(start), intptr_t(length - start)));
    return QByteArrayView(text, length - start);
}

qsizetype SourceEditor::byteLength() const
{
    return SendScintilla(SCI_GETLENGTH);
}

void SourceEditor::resetDocumentState()
{
    SendScintilla(SCI_EMPTYUNDOBUFFER);
    SendScintilla(SCI_MARKERDELETEALL, -1);
    for (Bookmark& b : m_bookmarks)
        b = Bookmark();
    m_pendingInsertStart = m_pendingInsertEnd = -1;
    m_editedLine = -1;
    m_caretLine = 0;
    m_wordMark.clear();
    SendScintilla(SCI_GOTOPOS, 0);
    updateLineNumberWidth();
}

void SourceEditor::setDocumentText(QByteArrayView editorText, bool hasLines)
{
    m_loading = true;
    SendScintilla(SCI_SETUNDOCOLLECTION, 0);
    SendScintilla(SCI_CLEARALL);
    SendScintilla(SCI_APPENDTEXT, editorText.size(), editorText.data());
    SendScintilla(SCI_SETUNDOCOLLECTION, 1);
    m_loading = false;
    m_hasLines = hasLines;
    resetDocumentState();
}

void SourceEditor::loadFile(const QString& path, Progress* progress)
{
    m_loading = true;
    SendScintilla(SCI_SETUNDOCOLLECTION, 0);
    bool started = false;
    try {
        m_hasLines = readDocumentFile(path, [&](QByteArrayView piece) {
            if (!started) {
                // Only now that the file is open is the old text given up.
                SendScintilla(SCI_CLEARALL);
                // Room for the whole text at once: growing the buffer piece
                // by piece would copy it, and for a while hold it twice.
                const qint64 size = QFileInfo(path).size();
                if (progress)
                    progress->advance(0, size);
                SendScintilla(SCI_ALLOCATE, static_cast<unsigned long>(size + size / 16 + 64));
                started = true;
            }
            SendScintilla(SCI_APPENDTEXT, piece.size(), piece.data());
        }, progress);
        if (!started)
            SendScintilla(SCI_CLEARALL);
    } catch (const std::bad_alloc&) {
        abandonLoad(started);
        throw CommandError(QStringLiteral("Not enough memory to open file \"%1\"").arg(QDir::toNativeSeparators(path)));
    } catch (...) {
        abandonLoad(started);
        throw;
    }
    SendScintilla(SCI_SETUNDOCOLLECTION, 1);
    m_loading = false;
    resetDocumentState();
}

// A load that failed half-way shows nothing rather than a part.
void SourceEditor::abandonLoad(bool started)
{
    if (started) {
        SendScintilla(SCI_CLEARALL);
        m_hasLines = false;
        resetDocumentState();
    }
    SendScintilla(SCI_SETUNDOCOLLECTION, 1);
    m_loading = false;
}

void SourceEditor::saveFile(const QString& path, Progress* progress) const
{
    writeDocumentFile(path, bytes(), hasLines(), progress);
}

bool SourceEditor::isDocumentModified() const
{
    return m_forcedModified || SendScintilla(SCI_GETMODIFY);
}

void SourceEditor::setDocumentModified(bool modified)
{
    m_forcedModified = modified;
    if (!modified)
        SendScintilla(SCI_SETSAVEPOINT);
}

int SourceEditor::selectionStartPos() const
{
    return int(SendScintilla(SCI_GETSELECTIONSTART));
}

int SourceEditor::selectionEndPos() const
{
    return int(SendScintilla(SCI_GETSELECTIONEND));
}

void SourceEditor::selectBytes(int start, int end)
{
    SendScintilla(SCI_SETSEL, end, start);  // anchor at the end, caret at the start
    SendScintilla(SCI_SCROLLRANGE, end, start);
}

void SourceEditor::replaceSelectionBytes(QByteArrayView text)
{
    SendScintilla(SCI_TARGETFROMSELECTION);
    SendScintilla(SCI_REPLACETARGET, text.size(), text.data());
    const long end = SendScintilla(SCI_GETTARGETEND);
    SendScintilla(SCI_SETEMPTYSELECTION, end);
}

bool SourceEditor::lineHasChangeBar(int line) const
{
    return (SendScintilla(SCI_MARKERGET, line) & (1 << ChangeMarker)) != 0;
}

void SourceEditor::markChanged(int firstLine, int lastLine)
{
    for (int line = firstLine; line <= lastLine; ++line)
        if (!lineHasChangeBar(line))
            SendScintilla(SCI_MARKERADD, line, ChangeMarker);
}

void SourceEditor::flushChangeBars()
{
    if (m_pendingInsertStart < 0)
        return;
    const long start = m_pendingInsertStart, end = m_pendingInsertEnd;
    m_pendingInsertStart = m_pendingInsertEnd = -1;
    markChanged(int(SendScintilla(SCI_LINEFROMPOSITION, start)), int(SendScintilla(SCI_LINEFROMPOSITION, end)));
}

void SourceEditor::onModified(int position, int modificationType, const char*, int length, int, int, int, int,
                              int, int)
{
    if (m_loading)
        return;
    // The previous insertion is complete by now.
    flushChangeBars();
    m_hasLines = true;
    const int line = int(SendScintilla(SCI_LINEFROMPOSITION, position));
    markChanged(line, line);
    if (modificationType & SC_MOD_BEFOREINSERT) {
        // The inserted text is not in the buffer yet (and the notification
        // does not carry it): mark its lines once it is.
        m_pendingInsertStart = position;
        m_pendingInsertEnd = position + length;
    }
    if ((modificationType & SC_PERFORMED_USER) && !m_trimming)
        m_editedLine = line;
    emit edited();
}

void SourceEditor::onUpdateUi(int updated)
{
    flushChangeBars();
    if (updated & (SC_UPDATE_CONTENT))
        updateLineNumberWidth();
    if (updated & (SC_UPDATE_SELECTION | SC_UPDATE_CONTENT)) {
        const int caretLine = int(SendScintilla(SCI_LINEFROMPOSITION, SendScintilla(SCI_GETCURRENTPOS)));
        if (caretLine != m_caretLine) {
            const int left = m_editedLine;
            m_caretLine = caretLine;
            if (left >= 0 && left != caretLine) {
                m_editedLine = -1;
                trimTrailingSpaces(left);
            }
        }
        markBrackets();
    }
}

// Spaces typed at the end of a line go when the caret leaves the line.
void SourceEditor::trimTrailingSpaces(int line)
{
    if (line >= SendScintilla(SCI_GETLINECOUNT))
        return;
    const long start = SendScintilla(SCI_POSITIONFROMLINE, line);
    const long end = SendScintilla(SCI_GETLINEENDPOSITION, line);
    long cut = end;
    while (cut > start) {
        const char c = char(SendScintilla(SCI_GETCHARAT, cut - 1));
        if (c != ' ' && c != '\t')
            break;
        --cut;
    }
    if (cut < end) {
        m_trimming = true;
        SendScintilla(SCI_DELETERANGE, cut, end - cut);
        m_trimming = false;
    }
}

// Marks the bracket or quote at the caret (or just before it) and its partner.
void SourceEditor::markBrackets()
{
    const long caret = SendScintilla(SCI_GETCURRENTPOS);
    long at = -1;
    for (long candidate : {caret, caret - 1}) {
        if (candidate < 0 || candidate >= byteLength())
            continue;
        const char c = char(SendScintilla(SCI_GETCHARAT, candidate));
        if (isBracket(c) || isQuote(c)) {
            at = candidate;
            break;
        }
    }
    if (at < 0) {
        SendScintilla(SCI_BRACEHIGHLIGHT, -1, -1);
        return;
    }
    const char c = char(SendScintilla(SCI_GETCHARAT, at));
    long partner = -1;
    if (isBracket(c)) {
        partner = SendScintilla(SCI_BRACEMATCH, static_cast<unsigned long>(at), 0L);
    } else {
        // Quotes pair up within their line, counted from its start.
        const long lineStart = SendScintilla(SCI_POSITIONFROMLINE, SendScintilla(SCI_LINEFROMPOSITION, at));
        const long lineEnd = SendScintilla(SCI_GETLINEENDPOSITION, SendScintilla(SCI_LINEFROMPOSITION, at));
        int before = 0;
        for (long p = lineStart; p < at; ++p)
            before += char(SendScintilla(SCI_GETCHARAT, p)) == c;
        if (before % 2 == 0) {
            for (long p = at + 1; p < lineEnd && partner < 0; ++p)
                if (char(SendScintilla(SCI_GETCHARAT, p)) == c)
                    partner = p;
        } else {
            for (long p = at - 1; p >= lineStart && partner < 0; --p)
                if (char(SendScintilla(SCI_GETCHARAT, p)) == c)
                    partner = p;
        }
    }
    if (partner >= 0)
        SendScintilla(SCI_BRACEHIGHLIGHT, at, partner);
    else
        SendScintilla(SCI_BRACEHIGHLIGHT, -1, -1);
}

void SourceEditor::openLine()
{
    const long caret = SendScintilla(SCI_GETCURRENTPOS);
    SendScintilla(SCI_BEGINUNDOACTION);
    SendScintilla(SCI_NEWLINE);
    SendScintilla(SCI_ENDUNDOACTION);
    SendScintilla(SCI_GOTOPOS, caret);
}

void SourceEditor::shiftSelectedLines(int columns)
{
    // Caret and anchor as line and byte offset, so they move with their text.
    struct Spot {
        long line, column;
    };
    const auto spotOf = [this](long pos) {
        const long line = SendScintilla(SCI_LINEFROMPOSITION, pos);
        return Spot{line, pos - SendScintilla(SCI_POSITIONFROMLINE, line)};
    };
    Spot anchor = spotOf(SendScintilla(SCI_GETANCHOR));
    Spot caret = spotOf(SendScintilla(SCI_GETCURRENTPOS));
    const long first = qMin(anchor.line, caret.line);
    long last = qMax(anchor.line, caret.line);
    const Spot& end = anchor.line > caret.line || (anchor.line == caret.line && anchor.column > caret.column) ? anchor : caret;
    if (last > first && end.column == 0)
        --last;  // a selection ending at a line's start leaves that line alone
    SendScintilla(SCI_BEGINUNDOACTION);
    for (long line = first; line <= last; ++line) {
        const long lengthBefore = SendScintilla(SCI_LINELENGTH, line);
        const int indent = int(SendScintilla(SCI_GETLINEINDENTATION, line));
        SendScintilla(SCI_SETLINEINDENTATION, line, qMax(0, indent + columns));
        const long delta = SendScintilla(SCI_LINELENGTH, line) - lengthBefore;
        for (Spot* spot : {&anchor, &caret})
            if (spot->line == line)
                spot->column = qMax(0L, spot->column + delta);
    }
    SendScintilla(SCI_ENDUNDOACTION);
    SendScintilla(SCI_SETSEL, SendScintilla(SCI_POSITIONFROMLINE, anchor.line) + anchor.column,
                  SendScintilla(SCI_POSITIONFROMLINE, caret.line) + caret.column);
}

void SourceEditor::blockIndent()
{
    shiftSelectedLines(2);
}

void SourceEditor::blockUnindent()
{
    shiftSelectedLines(-2);
}

void SourceEditor::gotoMatchingBracket()
{
    const long caret = SendScintilla(SCI_GETCURRENTPOS);
    for (long at : {caret, caret - 1}) {
        if (at < 0 || at >= byteLength() || !isBracket(char(SendScintilla(SCI_GETCHARAT, at))))
            continue;
        const long partner = SendScintilla(SCI_BRACEMATCH, static_cast<unsigned long>(at), 0L);
        if (partner >= 0)
            SendScintilla(SCI_GOTOPOS, partner);
        return;
    }
}

void SourceEditor::toggleOvertype()
{
    const bool overtype = !SendScintilla(SCI_GETOVERTYPE);
    SendScintilla(SCI_SETOVERTYPE, overtype);
    SendScintilla(SCI_SETCARETSTYLE, overtype ? CARETSTYLE_BLOCK : CARETSTYLE_LINE);
}

// Alt+M marks every occurrence of the word at the caret, or clears the marks.
void SourceEditor::toggleWordMark()
{
    const long length = byteLength();
    SendScintilla(SCI_SETINDICATORCURRENT, WordMarkIndicator);
    SendScintilla(SCI_INDICATORCLEARRANGE, 0, length);
    const long caret = SendScintilla(SCI_GETCURRENTPOS);
    const long start = SendScintilla(SCI_WORDSTARTPOSITION, caret, 1);
    const long end = SendScintilla(SCI_WORDENDPOSITION, caret, 1);
    const QByteArray word = bytes().sliced(start, end - start).toByteArray();
    if (word.isEmpty() || word == m_wordMark) {
        m_wordMark.clear();
        return;
    }
    m_wordMark = word;
    SendScintilla(SCI_SETSEARCHFLAGS, SCFIND_MATCHCASE | SCFIND_WHOLEWORD);
    long from = 0;
    for (;;) {
        SendScintilla(SCI_SETTARGETSTART, from);
        SendScintilla(SCI_SETTARGETEND, length);
        const long found = SendScintilla(SCI_SEARCHINTARGET, word.size(), word.constData());
        if (found < 0)
            break;
        SendScintilla(SCI_INDICATORFILLRANGE, found, word.size());
        from = found + word.size();
    }
}

void SourceEditor::setSelectionModeStream()
{
    SendScintilla(SCI_SETSELECTIONMODE, SC_SEL_STREAM);
}

void SourceEditor::setSelectionModeColumn()
{
    SendScintilla(SCI_SETSELECTIONMODE, SC_SEL_RECTANGLE);
}

void SourceEditor::setSelectionModeLines()
{
    SendScintilla(SCI_SETSELECTIONMODE, SC_SEL_LINES);
}

// Scintilla has column selection by line, page and line end, but not to the
// view's edges or the text's ends; these extend a column selection there.
void SourceEditor::columnSelectTo(long pos)
{
    const long anchor = SendScintilla(SCI_SELECTIONISRECTANGLE) ? SendScintilla(SCI_GETRECTANGULARSELECTIONANCHOR)
                                                                 : SendScintilla(SCI_GETCURRENTPOS);
    SendScintilla(SCI_SETRECTANGULARSELECTIONANCHOR, anchor);
    SendScintilla(SCI_SETRECTANGULARSELECTIONCARET, pos);
    SendScintilla(SCI_SCROLLCARET);
}

void SourceEditor::columnSelectToViewLine(long line)
{
    const long column = SendScintilla(SCI_GETCOLUMN, SendScintilla(SCI_GETCURRENTPOS));
    columnSelectTo(SendScintilla(SCI_FINDCOLUMN, line, column));
}

void SourceEditor::columnSelectToViewTop()
{
    columnSelectToViewLine(SendScintilla(SCI_DOCLINEFROMVISIBLE, SendScintilla(SCI_GETFIRSTVISIBLELINE)));
}

void SourceEditor::columnSelectToViewBottom()
{
    const long last = SendScintilla(SCI_GETFIRSTVISIBLELINE) + SendScintilla(SCI_LINESONSCREEN) - 1;
    columnSelectToViewLine(qMin(SendScintilla(SCI_DOCLINEFROMVISIBLE, last), SendScintilla(SCI_GETLINECOUNT) - 1));
}

void SourceEditor::columnSelectToTextStart()
{
    columnSelectTo(0);
}

void SourceEditor::columnSelectToTextEnd()
{
    columnSelectTo(byteLength());
}

void SourceEditor::gotoBookmark(int n)
{
    const Bookmark& b = m_bookmarks[n];
    if (b.handle < 0)
        return;
    const long line = SendScintilla(SCI_MARKERLINEFROMHANDLE, b.handle);
    if (line < 0)
        return;
    const long lineEnd = SendScintilla(SCI_GETLINEENDPOSITION, line);
    const long pos = qMin(SendScintilla(SCI_POSITIONFROMLINE, line) + b.column, lineEnd);
    SendScintilla(SCI_GOTOPOS, pos);
}

void SourceEditor::setBookmark(int n)
{
    Bookmark& b = m_bookmarks[n];
    const long caret = SendScintilla(SCI_GETCURRENTPOS);
    const long line = SendScintilla(SCI_LINEFROMPOSITION, caret);
    const bool sameLine = b.handle >= 0 && SendScintilla(SCI_MARKERLINEFROMHANDLE, b.handle) == line;
    if (b.handle >= 0)
        SendScintilla(SCI_MARKERDELETEHANDLE, b.handle);
    b = Bookmark();
    if (sameLine)
        return;  // setting a bookmark where it stands takes it away
    b.handle = int(SendScintilla(SCI_MARKERADD, line, n));
    b.column = int(caret - SendScintilla(SCI_POSITIONFROMLINE, line));
}
