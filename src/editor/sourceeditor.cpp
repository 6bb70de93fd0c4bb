#include "editor/sourceeditor.h"

#include "editor/bookmarks.h"
#include "editor/breakpoints.h"
#include "editor/bracketmarks.h"
#include "editor/changebars.h"
#include "editor/closerindent.h"
#include "editor/columnselection.h"
#include "editor/completion.h"
#include "editor/diagnosticmarks.h"
#include "editor/editoraccessibility.h"
#include "editor/editoraccessible.h"
#include "editor/folding.h"
#include "editor/keytable.h"
#include "editor/keywordpairs.h"
#include "editor/lexers/algol68lexer.h"
#include "editor/lexers/javalexer.h"
#include "editor/linecommands.h"
#include "editor/marknumbers.h"
#include "editor/lexers/scintillaanalysis.h"
#include "editor/scrollrange.h"
#include "editor/selectshown.h"
#include "editor/trailingspaces.h"
#include "editor/wordmark.h"
#include "text/analysedtext.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPalette>
#include <QStringList>
#include <QToolTip>
#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>
#include <cstring>

namespace {

// Scintilla reports insertions and deletions to the widget only for the
// modification types in this mask. The "before" notifications carry all the
// change bars need; the "after" ones would also make QScintilla's
// accessibility code count the characters from the start of the text on
// every edit, which costs milliseconds per keystroke in a large file. The
// editor's own accessible text (editoraccessibility.h) needs no more either.
constexpr int EditEventMask = QsciScintillaBase::SC_MOD_BEFOREINSERT | QsciScintillaBase::SC_MOD_BEFOREDELETE;

const QColor SeparatorColour(128, 128, 128);
const QColor FoldColumnColour(128, 128, 128);
const QColor RightMarginColour(192, 192, 192);

}  // namespace

SourceEditor::SourceEditor(QWidget* parent)
    : QsciScintilla(parent), m_javaLexer(new JavaLexer(this)), m_analysis(new ScintillaAnalysis(*this)), m_changeBars(std::make_unique<ChangeBars>(*this)),
      m_trailingSpaces(std::make_unique<TrailingSpaces>(*this)), m_bookmarks(std::make_unique<Bookmarks>(*this)),
      m_wordMark(std::make_unique<WordMark>(*this)), m_keywordPairs(std::make_unique<KeywordPairs>(*this)),
      m_diagnosticMarks(std::make_unique<DiagnosticMarks>(*this)), m_breakpoints(std::make_unique<Breakpoints>(*this)),
      m_ownKeys(std::make_unique<OwnKeys>()), m_accessibility(std::make_unique<EditorAccessibility>(*this)),
      m_closerIndent(std::make_unique<CloserIndent>(*this)), m_scrollRange(std::make_unique<ScrollRange>(*this)),
      m_completion(std::make_unique<Completion>(*this))
{
    m_baseFont = QFont(QStringLiteral("Courier New"));
    m_baseFont.setStyleHint(QFont::TypeWriter);
    m_baseFont.setFixedPitch(true);
    m_direct = reinterpret_cast<DirectFunction>(SendScintillaPtrResult(SCI_GETDIRECTFUNCTION));
    m_directPointer = SendScintillaPtrResult(SCI_GETDIRECTPOINTER);
    installEditorAccessibleFactory();
    setUtf8(true);
    setEolMode(EolWindows);
    SendScintilla(SCI_SETMODEVENTMASK, EditEventMask);
    // The lexer gets its fonts before it is attached, so that the editor
    // styles itself once.
    QFont font = m_baseFont;
    font.setPointSize(m_fontSize);
    m_javaLexer->setFacesHeld(m_facesHeld);
    m_javaLexer->setBaseFont(font);
    setLexer(m_javaLexer);
    keepFoldLevelsOnlyWhereTheyFold();
    setUpLook();
    applyFont();
    bindKeyTable(*standardCommands());
    setUpOwnKeys();

    connect(this, &QsciScintillaBase::SCN_MODIFIED, this, &SourceEditor::onModified);
    connect(this, &QsciScintillaBase::SCN_UPDATEUI, this, &SourceEditor::onUpdateUi);
    SendScintilla(SCI_SETMOUSEDWELLTIME, long(DiagnosticMarks::DwellMs));
    connect(this, &QsciScintillaBase::SCN_DWELLSTART, this, &SourceEditor::dwellStart);
    connect(this, &QsciScintillaBase::SCN_DWELLEND, this, [] { QToolTip::hideText(); });
    connect(this, &QsciScintillaBase::SCN_CHARADDED, this, [this](int ch) {
        if (m_highlighting == Highlighting::Algol68)
            m_closerIndent->charAdded(ch);
    });
}

SourceEditor::~SourceEditor() = default;

const a68::AnalysedText& SourceEditor::analysis() const
{
    return m_analysis->text();
}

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
    setMarginWidth(MarksMargin, MarksMarginWidth);
    setMarginMarkerMask(MarksMargin, MarkNumbers::MarksMarginMask);
    setMarginType(LineNumberMargin, NumberMargin);
    setMarginMarkerMask(LineNumberMargin, 0);
    setMarginType(ChangesMargin, SymbolMargin);
    setMarginWidth(ChangesMargin, 4);
    setMarginMarkerMask(ChangesMargin, MarkNumbers::ChangesMarginMask);
    setMarginType(SeparatorMargin, SymbolMarginColor);
    setMarginWidth(SeparatorMargin, 2);
    setMarginMarkerMask(SeparatorMargin, 0);
    setMarginBackgroundColor(SeparatorMargin, SeparatorColour);
    for (int m = MarksMargin; m < FoldMargin; ++m)
        setMarginSensitivity(m, false);
    // A click in the mark column sets or clears a breakpoint (breakpoints.h).
    setMarginSensitivity(MarksMargin, true);
    setUpFoldMargin();
    // The margins' colours and font follow in applyFont().

    m_changeBars->defineMarker();
    m_wordMark->defineIndicator();
    m_keywordPairs->defineIndicators();
}

// QsciScintilla::setLexer has every lexer work out fold levels. The Java
// highlighter folds nothing, and its levels would be a quarter of the
// styling work, with a margin repaint asked for each line whose level
// changes: much of what holds the window while a large text is styled.
void SourceEditor::keepFoldLevelsOnlyWhereTheyFold()
{
    if (m_highlighting == Highlighting::Java)
        SendScintilla(SCI_SETPROPERTY, "fold", "0");
}

// A plain gray column while nothing can be folded; the fold symbols, which a
// click opens and closes, when the Algol 68 lexer gives regions.
void SourceEditor::setUpFoldMargin()
{
    if (m_highlighting == Highlighting::Algol68) {
        setFolding(BoxedTreeFoldStyle, FoldMargin);
        setMarginWidth(FoldMargin, 12);
        setFoldMarginColors(FoldColumnColour.lighter(150), FoldColumnColour.lighter(150));
        return;
    }
    setFolding(NoFoldStyle, FoldMargin);
    setMarginType(FoldMargin, SymbolMarginColor);
    setMarginWidth(FoldMargin, 10);
    setMarginMarkerMask(FoldMargin, 0);
    setMarginBackgroundColor(FoldMargin, FoldColumnColour);
    setMarginSensitivity(FoldMargin, false);
}

void SourceEditor::setHighlighting(Highlighting highlighting)
{
    if (highlighting == m_highlighting)
        return;
    m_highlighting = highlighting;
    if (highlighting == Highlighting::Algol68 && !m_algol68Lexer) {
        m_algol68Lexer = new Algol68Lexer(m_analysis->text(), this);
        m_algol68Lexer->setFacesHeld(m_facesHeld);
    }
    // Folded regions would stay hidden under a lexer that has none.
    SendScintilla(SCI_FOLDALL, SC_FOLDACTION_EXPAND);
    m_keywordPairs->clear();
    m_closerIndent->reset();
    QFont font = m_baseFont;
    font.setPointSize(m_fontSize);
    if (highlighting == Highlighting::Algol68) {
        m_algol68Lexer->setBaseFont(font);
        setLexer(m_algol68Lexer);
    } else {
        setLexer(m_javaLexer);
    }
    keepFoldLevelsOnlyWhereTheyFold();
    setUpFoldMargin();
    applyFont();
    onUpdateUi(SC_UPDATE_SELECTION);
}

void SourceEditor::applyFont()
{
    QFont font = m_baseFont;
    font.setPointSize(m_fontSize);
    m_javaLexer->setBaseFont(font);
    if (m_algol68Lexer)
        m_algol68Lexer->setBaseFont(font);
    // setLexer and font changes reset the margins' look; restore it.
    const QPalette pal = QApplication::palette();
    styleBracketMarks(*this, font.family().toUtf8().constData(), m_fontSize, !m_facesHeld);
    setMarginsFont(font);
    m_bookmarks->defineMarkers(font);
    setMarginsBackgroundColor(pal.color(QPalette::Button));
    setMarginsForegroundColor(pal.color(QPalette::ButtonText));
    m_scrollRange->update();
    m_lineNumberDigits = 0;
    updateLineNumberWidth();
}

// An empty editor draws no bold or italic text: its first paint needs the
// regular face alone. The others are loaded once that paint is on the
// screen, or before any text is shown.
void SourceEditor::releaseFaces()
{
    if (!m_facesHeld)
        return;
    m_facesHeld = false;
    m_javaLexer->setFacesHeld(false);
    if (m_algol68Lexer)
        m_algol68Lexer->setFacesHeld(false);
    styleBracketMarks(*this, m_baseFont.family().toUtf8().constData(), m_fontSize, true);
}

void SourceEditor::paintEvent(QPaintEvent* e)
{
    QsciScintilla::paintEvent(e);
    if (!m_facesHeld || m_facesQueued)
        return;
    // After the window has put this paint on the screen.
    m_facesQueued = true;
    QTimer::singleShot(0, this, [this] {
        releaseFaces();
        // Scintilla makes the fonts of every style when it next measures.
        SendScintilla(SCI_TEXTWIDTH, STYLE_DEFAULT, "");
    });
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

void SourceEditor::setUpOwnKeys()
{
    const int C = Qt::ControlModifier, S = Qt::ShiftModifier, A = Qt::AltModifier;
    OwnKeys& keys = *m_ownKeys;
    keys.bind(Qt::Key_Insert, [this] { toggleOvertype(*this); });
    keys.bind(C | Qt::Key_N, [this] { openLine(*this); });
    keys.bind(C | S | Qt::Key_I, [this] { shiftSelectedLines(*this, 2); });
    keys.bind(C | S | Qt::Key_U, [this] { shiftSelectedLines(*this, -2); });
    keys.bind(C | S | Qt::Key_B, [this] { gotoPartner(); });
    keys.bind(C | S | Qt::Key_N, [this] { setSelectionMode(*this, SelectionMode::Stream); });
    keys.bind(C | S | Qt::Key_C, [this] { setSelectionMode(*this, SelectionMode::Column); });
    keys.bind(C | S | Qt::Key_L, [this] { setSelectionMode(*this, SelectionMode::Lines); });
    keys.bind(A | Qt::Key_M, [this] { m_wordMark->toggle(); });
    keys.bind(C | A | S | Qt::Key_PageUp, [this] { columnSelectToViewTop(*this); });
    keys.bind(C | A | S | Qt::Key_PageDown, [this] { columnSelectToViewBottom(*this); });
    keys.bind(C | A | S | Qt::Key_Home, [this] { columnSelectToTextStart(*this); });
    keys.bind(C | A | S | Qt::Key_End, [this] { columnSelectToTextEnd(*this); });
    // The keypad's Enter breaks the line like Return.
    keys.bind(Qt::Key_Enter, [this] {
        SendScintilla(SCI_BEGINUNDOACTION);
        SendScintilla(SCI_NEWLINE);
        SendScintilla(SCI_ENDUNDOACTION);
    });
    // Shift turns the digit keys into other symbols on many layouts; match
    // both the digit and what Shift makes of it on a US layout.
    static const int shifted[10] = {Qt::Key_ParenRight, Qt::Key_Exclam, Qt::Key_At, Qt::Key_NumberSign,
                                    Qt::Key_Dollar, Qt::Key_Percent, Qt::Key_AsciiCircum,
                                    Qt::Key_Ampersand, Qt::Key_Asterisk, Qt::Key_ParenLeft};
    for (int n = 0; n < 10; ++n) {
        keys.bind(C | (Qt::Key_0 + n), [this, n] { gotoBookmark(n); });
        keys.bind(C | S | (Qt::Key_0 + n), [this, n] { m_bookmarks->set(n); });
        keys.bind(C | S | shifted[n], [this, n] { m_bookmarks->set(n); });
    }
    // Folding needs the Algol 68 lexer's regions; with the Java lexer
    // nothing can be folded and the keys do nothing (its own fold levels,
    // for braces, never show). Alt+Shift+3, 4 and 5 fold to level 1, like
    // Alt+Shift+1.
    const auto whenFoldable = [this](void (*command)(QsciScintilla&)) {
        return [this, command] {
            if (m_highlighting == Highlighting::Algol68)
                command(*this);
        };
    };
    static const int foldLevels[10] = {0, 1, 2, 1, 1, 1, 6, 7, 8, 9};
    for (int n = 0; n < 10; ++n) {
        const auto fold = [this, level = foldLevels[n]] {
            if (m_highlighting != Highlighting::Algol68)
                return;
            if (level == 0)
                unfoldAll(*this);
            else
                foldToLevel(*this, level);
        };
        keys.bind(A | S | (Qt::Key_0 + n), fold);
        keys.bind(A | S | shifted[n], fold);
    }
    keys.bind(A | S | Qt::Key_Insert, whenFoldable(toggleFoldAtCaret));
    keys.bind(A | S | Qt::Key_Plus, whenFoldable(unfoldAtCaret));
}

// Ctrl+Shift+B: with the Algol 68 lexer the construct's next word, which
// covers brackets too; otherwise the bracket's partner.
void SourceEditor::gotoPartner()
{
    long target = m_highlighting == Highlighting::Algol68 ? m_keywordPairs->jumpTarget() : -1;
    if (target < 0)
        target = matchingBracket(*this);
    if (target >= 0)
        jumpTo(int(target));
}

void SourceEditor::gotoBookmark(int n)
{
    const long place = m_bookmarks->place(n);
    if (place >= 0)
        jumpTo(int(place));
}

bool SourceEditor::event(QEvent* e)
{
    // The editor's own keys win over the window's shortcuts.
    if (e->type() == QEvent::ShortcutOverride && m_ownKeys->find(*static_cast<QKeyEvent*>(e))) {
        e->accept();
        return true;
    }
    return QsciScintilla::event(e);
}

void SourceEditor::keyPressEvent(QKeyEvent* e)
{
    if (const OwnKeys::Action* action = m_ownKeys->find(*e)) {
        (*action)();
        e->accept();
        return;
    }
    // QScintilla indents a new line from its character-added handler,
    // inside the key press, as an edit of its own; one Ctrl+Z takes back the
    // line break and its indentation together.
    const bool lineBreak = breaksLine(*e);
    if (lineBreak)
        SendScintilla(SCI_BEGINUNDOACTION);
    if (commandChordHeld(e->modifiers()) && !e->text().isEmpty()) {
        // Scintilla types the text of any key that is no command of its
        // own (Ctrl+= comes with "=", Alt+A with "a"); without the text,
        // its Ctrl and Alt commands still run and a chord the key table
        // does not bind types nothing.
        QKeyEvent commandOnly(e->type(), e->key(), e->modifiers(), e->nativeScanCode(), e->nativeVirtualKey(),
                              e->nativeModifiers(), QString(), e->isAutoRepeat(), e->count());
        QsciScintilla::keyPressEvent(&commandOnly);
        e->setAccepted(commandOnly.isAccepted());
    } else {
        QsciScintilla::keyPressEvent(e);
    }
    if (lineBreak)
        SendScintilla(SCI_ENDUNDOACTION);
}

bool SourceEditor::breaksLine(const QKeyEvent& e) const
{
    const Qt::KeyboardModifiers modifiers =
        e.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const QsciCommand* command = standardCommands()->boundTo(e.key() | int(modifiers));
    return command && command->command() == QsciCommand::Newline;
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
    const auto* text = reinterpret_cast<const char*>(direct(SCI_GETRANGEPOINTER, uintptr_t(start), intptr_t(length - start)));
    return QByteArrayView(text, length - start);
}

qsizetype SourceEditor::byteLength() const
{
    return SendScintilla(SCI_GETLENGTH);
}

QByteArray SourceEditor::copyBytes(QByteArray text) const
{
    const qsizetype length = byteLength();
    const qsizetype gap = qBound<qsizetype>(0, qsizetype(direct(SCI_GETGAPPOSITION)), length);
    const auto range = [this](qsizetype start, qsizetype count) {
        return reinterpret_cast<const char*>(direct(SCI_GETRANGEPOINTER, uintptr_t(start), intptr_t(count)));
    };
    text.resize(length);  // no new memory when the buffer has the room
    if (gap > 0)
        std::memcpy(text.data(), range(0, gap), size_t(gap));
    if (length > gap)
        std::memcpy(text.data() + gap, range(gap, length - gap), size_t(length - gap));
    return text;
}

void SourceEditor::resetDocumentState()
{
    SendScintilla(SCI_EMPTYUNDOBUFFER);
    SendScintilla(SCI_MARKERDELETEALL, -1);
    resetForNewText();
}

// The features' state and the view; the document has no marks and no undo.
void SourceEditor::resetForNewText()
{
    m_analysis->reset();
    m_changeBars->reset();
    m_trailingSpaces->reset();
    m_bookmarks->reset();
    m_wordMark->reset();
    m_closerIndent->reset();
    m_scrollRange->reset();
    m_diagnosticMarks->reset();
    m_breakpoints->reset();
    m_completion->reset();
    SendScintilla(SCI_GOTOPOS, 0);
    updateLineNumberWidth();
    m_accessibility->replacedText();
    if (byteLength() > 0)
        releaseFaces();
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

void SourceEditor::adoptDocument(void* document, bool hasLines)
{
    // The editor shows no annotations. Shown (QScintilla's default), each
    // document handed over has Scintilla go through all its lines for their
    // heights: tens of milliseconds for a large file. Hidden here, not at
    // the start, where hiding them would have the fonts made before the
    // window shows.
    if (annotationDisplay() != AnnotationHidden)
        setAnnotationDisplay(AnnotationHidden);
    const bool readOnly = isReadOnly();
    SendScintilla(SCI_SETDOCPOINTER, 0, document);
    SendScintilla(SCI_SETREADONLY, long(readOnly));
    SendScintilla(SCI_SETUNDOCOLLECTION, 1);
    m_hasLines = hasLines;
    resetForNewText();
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

void SourceEditor::jumpTo(int caret, int anchor)
{
    selectShown(*this, caret, anchor);
}

void SourceEditor::replaceSelectionBytes(QByteArrayView text)
{
    replaceRange(selectionStartPos(), selectionEndPos(), text);
}

int SourceEditor::replaceRange(int start, int end, QByteArrayView text)
{
    SendScintilla(SCI_BEGINUNDOACTION);
    SendScintilla(SCI_SETTARGETRANGE, long(start), long(end));
    SendScintilla(SCI_REPLACETARGET, text.size(), text.data());
    const long after = SendScintilla(SCI_GETTARGETEND);
    SendScintilla(SCI_SETEMPTYSELECTION, after);
    SendScintilla(SCI_ENDUNDOACTION);
    return int(after);
}

int SourceEditor::caretPosition() const
{
    return int(SendScintilla(SCI_GETCURRENTPOS));
}

int SourceEditor::lineStartPosition(int line) const
{
    return int(SendScintilla(SCI_POSITIONFROMLINE, long(line)));
}

bool SourceEditor::lineHasChangeBar(int line) const
{
    return m_changeBars->lineHas(line);
}

void SourceEditor::flushChangeBars()
{
    m_changeBars->flush();
}

bool SourceEditor::scrollRangeCounted() const
{
    return m_scrollRange->isCounted();
}

void SourceEditor::onModified(int position, int modificationType, const char*, int length, int, int, int, int, int,
                              int)
{
    if (modificationType & SC_MOD_BEFOREINSERT)
        releaseFaces();
    // Folding asks Scintilla for fold level changes too, which are no edits.
    if (m_loading || !(modificationType & (SC_MOD_BEFOREINSERT | SC_MOD_BEFOREDELETE)))
        return;
    m_hasLines = true;
    m_changeBars->beforeChange(position, length, modificationType & SC_MOD_BEFOREINSERT);
    m_scrollRange->beforeChange(position, length, modificationType & SC_MOD_BEFOREINSERT);
    if (modificationType & SC_MOD_BEFOREINSERT)
        m_accessibility->beforeInsert(position, length);
    else
        m_accessibility->beforeDelete(position, length);
    if (modificationType & SC_PERFORMED_USER)
        m_trailingSpaces->userEdited(int(SendScintilla(SCI_LINEFROMPOSITION, position)));
    emit edited();
}

// One tooltip for where the mouse rests: the diagnostics' messages, why a
// breakpoint cannot stop there, and what the name under it is.
void SourceEditor::dwellStart(int position, int x, int y)
{
    QStringList parts{m_diagnosticMarks->hoverText(position, x, y), m_breakpoints->hoverText(x, y)};
    if (x >= gutterWidth()) {
        // The character under the mouse, as for a squiggle: the place
        // Scintilla gives is the nearest boundary, past it over its right half.
        const long under = SendScintilla(SCI_CHARPOSITIONFROMPOINTCLOSE, x, y);
        parts << m_completion->describe(under >= 0 ? int(under) : position);
    }
    parts.removeAll(QString());
    if (!parts.isEmpty())
        QToolTip::showText(viewport()->mapToGlobal(QPoint(x, y)), parts.join(QStringLiteral("\n\n")), viewport());
}

int SourceEditor::gutterWidth() const
{
    int width = 0;
    for (int m = MarksMargin; m <= FoldMargin; ++m)
        width += marginWidth(m);
    return width;
}

int SourceEditor::lineAtY(int y) const
{
    return int(SendScintilla(SCI_LINEFROMPOSITION, SendScintilla(SCI_POSITIONFROMPOINT, gutterWidth(), y)));
}

void SourceEditor::onUpdateUi(int updated)
{
    m_changeBars->flush();
    m_scrollRange->flush();
    if (updated & SC_UPDATE_CONTENT)
        updateLineNumberWidth();
    if (updated & (SC_UPDATE_SELECTION | SC_UPDATE_CONTENT)) {
        m_trailingSpaces->caretOn(int(SendScintilla(SCI_LINEFROMPOSITION, SendScintilla(SCI_GETCURRENTPOS))));
        markBrackets(*this);
        if (m_highlighting == Highlighting::Algol68)
            m_keywordPairs->mark();
        m_accessibility->viewUpdated();
    }
}
