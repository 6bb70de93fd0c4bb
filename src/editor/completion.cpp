#include "editor/completion.h"

#include "editor/diagnosticmarks.h"
#include "editor/lexers/scintillasourcelines.h"
#include "editor/sourceeditor.h"
#include "text/a68help.h"
#include "text/a68lexer.h"
#include "text/a68prelude.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointer>
#include <QToolTip>

using Sci = QsciScintillaBase;

namespace {

constexpr char ItemSeparator = '\n';
constexpr char TypeSeparator = '\x1f';
const QByteArray ModeGap = "  ";

bool isWordByte(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

// The editor's lines with the lexer states kept here, for callAt.
class Completion::Lines : public ScintillaSourceLines {
public:
    Lines(SourceEditor& editor, Completion& owner) : ScintillaSourceLines(&editor), m_owner(owner) {}
    std::optional<int> stateAt(int line) const override { return m_owner.stateAt(line); }

private:
    Completion& m_owner;
};

Completion::Completion(SourceEditor& editor)
    : m_editor(editor), m_lines(std::make_unique<Lines>(editor, *this))
{
    m_refresh.setSingleShot(true);
    m_refresh.setInterval(RefreshMs);
    connect(&m_refresh, &QTimer::timeout, this, [this] { names(); });
    m_editor.SendScintilla(Sci::SCI_AUTOCSETSEPARATOR, long(ItemSeparator));
    m_editor.SendScintilla(Sci::SCI_AUTOCSETTYPESEPARATOR, long(TypeSeparator));
    m_editor.SendScintilla(Sci::SCI_AUTOCSETORDER, long(Sci::SC_ORDER_CUSTOM));
    m_editor.SendScintilla(Sci::SCI_AUTOCSETIGNORECASE, 0L);
    m_editor.SendScintilla(Sci::SCI_AUTOCSETAUTOHIDE, 1L);
    m_editor.SendScintilla(Sci::SCI_AUTOCSETCHOOSESINGLE, 0L);
    m_editor.SendScintilla(Sci::SCI_AUTOCSETMAXHEIGHT, 12L);
    m_editor.SendScintilla(Sci::SCI_AUTOCSETMAXWIDTH, 0L);
    connect(&m_editor, &Sci::SCN_CHARADDED, this, &Completion::charAdded);
    connect(&m_editor, &Sci::SCN_AUTOCCHARDELETED, this, [this] {
        const Word word = wordBeforeCaret();
        showList(word, false);
    });
    connect(&m_editor, qOverload<const char*, int, int, int>(&Sci::SCN_AUTOCSELECTION), this,
            [this](const char* selection, int position, int, int) { listSelection(selection, position); });
    connect(&m_editor, &Sci::SCN_UPDATEUI, this, [this](int updated) {
        if (isTipShown() && (updated & (Sci::SC_UPDATE_SELECTION | Sci::SC_UPDATE_CONTENT)))
            updateTip(false);
    });
    connect(&m_editor, &Sci::SCN_MODIFIED, this,
            [this](int position, int type, const char*, int length, int, int, int, int, int, int) {
                if (type & (Sci::SC_MOD_BEFOREINSERT | Sci::SC_MOD_BEFOREDELETE))
                    edited(position, length, type & Sci::SC_MOD_BEFOREINSERT);
            });
    m_editor.installEventFilter(this);
    m_editor.viewport()->installEventFilter(this);
}

Completion::~Completion() = default;

void Completion::reset()
{
    m_editor.SendScintilla(Sci::SCI_AUTOCCANCEL);
    hideTip();
    m_index.reset();
    m_indexFresh = false;
    m_pendingInsertion = {-1, 0};
    m_refresh.stop();
    m_lineStates.clear();
    m_back.clear();
    m_tip.clear();
    m_tipOpen = -1;
}

// Typing a name keeps the names read; anything else has them read again
// on the next request. Scintilla tells of an insertion before it is made,
// without its text: the text is read once it is in.
void Completion::edited(int position, int length, bool insertion)
{
    settleInsertion();
    if (m_indexFresh && m_index) {
        if (insertion)
            m_pendingInsertion = {position, length};
        else
            m_indexFresh = m_index->applyEdit(position, length, QByteArrayView());
    }
    const int line = int(m_editor.SendScintilla(Sci::SCI_LINEFROMPOSITION, long(position)));
    if (int(m_lineStates.size()) > line + 1)
        m_lineStates.resize(size_t(line + 1));
    // Read again once typing pauses, so that a hover or a list after the
    // pause finds the names read.
    if (m_index)
        m_refresh.start();
}

void Completion::settleInsertion()
{
    const auto [position, length] = std::exchange(m_pendingInsertion, {-1, 0});
    if (position < 0 || !m_indexFresh || !m_index)
        return;
    if (position + length > m_editor.byteLength()) {
        m_indexFresh = false;
        return;
    }
    const auto* text = reinterpret_cast<const char*>(
        m_editor.direct(Sci::SCI_GETRANGEPOINTER, uintptr_t(position), intptr_t(length)));
    m_indexFresh = m_index->applyEdit(position, 0, QByteArrayView(text, length));
}

int Completion::stateAt(int line)
{
    if (m_lineStates.empty())
        m_lineStates.push_back(a68::TextStartState);
    std::vector<std::uint8_t> styles;
    while (int(m_lineStates.size()) <= line) {
        const int l = int(m_lineStates.size()) - 1;
        const QByteArrayView text = m_lines->lineText(l, m_lines->lineStart(l + 1) - m_lines->lineStart(l));
        styles.resize(size_t(text.size()));
        m_lineStates.push_back(a68::lexLine(text, m_lineStates.back(), styles.data()).endState);
    }
    return m_lineStates[size_t(line)];
}

// While typing in a large text, the names as last read do: they are read
// again once typing pauses, and a keystroke never waits for the whole
// text. A smaller one is read at once, in a few milliseconds.
const a68::NameIndex* Completion::namesWhileTyping()
{
    settleInsertion();
    const qsizetype length = m_editor.byteLength();
    if (m_index && !m_indexFresh && length > ReadWhileTypingBytes && length <= MaxAnalysedBytes)
        return m_index.get();
    return names();
}

const a68::NameIndex* Completion::names()
{
    settleInsertion();
    if (m_editor.byteLength() > MaxAnalysedBytes)
        return nullptr;
    if (!m_indexFresh || !m_index) {
        if (!m_index)
            m_index = std::make_unique<a68::NameIndex>();
        m_index->read(m_editor.bytes());
        m_indexFresh = true;
    }
    return m_index.get();
}

Completion::Word Completion::wordBeforeCaret() const
{
    const int caret = int(m_editor.SendScintilla(Sci::SCI_GETCURRENTPOS));
    const int lineStart = int(m_editor.SendScintilla(
        Sci::SCI_POSITIONFROMLINE, m_editor.SendScintilla(Sci::SCI_LINEFROMPOSITION, long(caret))));
    const QByteArrayView line = m_lines->lineText(m_lines->lineAt(caret), caret - lineStart);
    qsizetype start = line.size();
    while (start > 0 && isWordByte(line[start - 1]))
        --start;
    Word word;
    word.start = lineStart + int(start);
    word.text = line.sliced(start).toByteArray();
    if (!word.text.isEmpty() && word.text[0] >= '0' && word.text[0] <= '9')
        word.text.clear(), word.start = caret;
    return word;
}

// Whether a position is in code: the byte before it a word's (afterWord),
// or the text there outside comments, strings, pragmats and formats.
bool Completion::inCode(int position, bool afterWord)
{
    const int line = m_lines->lineAt(position);
    const qsizetype start = m_lines->lineStart(line);
    const QByteArrayView text = m_lines->lineText(line, position - start);
    std::vector<std::uint8_t> styles(size_t(text.size()));
    const int state = a68::lexLine(text, stateAt(line), styles.data()).endState;
    if (afterWord && !text.isEmpty()) {
        switch (a68::Style(styles.back())) {
        case a68::Style::Identifier: case a68::Style::Keyword: case a68::Style::Mode:
        case a68::Style::PreludeOperator: case a68::Style::BoldWord:
            return true;
        default:
            return false;
        }
    }
    if (a68::contextOf(state) != a68::Context::Code)
        return false;
    return text.isEmpty() || (a68::Style(styles.back()) != a68::Style::Comment
                              && a68::Style(styles.back()) != a68::Style::String
                              && a68::Style(styles.back()) != a68::Style::Pragmat
                              && a68::Style(styles.back()) != a68::Style::Error);
}

bool Completion::isListShown() const
{
    return m_editor.SendScintilla(Sci::SCI_AUTOCACTIVE) != 0;
}

bool Completion::isTipShown() const
{
    return m_tipLabel && m_tipLabel->isVisible();
}

void Completion::hideTip()
{
    if (m_tipLabel)
        m_tipLabel->hide();
}

// Scintilla's own call tip can only colour the parameter being typed; this
// one sets it in bold. A tooltip window: it never takes the focus.
void Completion::showTip(qsizetype at)
{
    if (!m_tipLabel) {
        m_tipLabel = std::make_unique<QLabel>(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
        m_tipLabel->setObjectName(QStringLiteral("signatureTip"));
        m_tipLabel->setTextFormat(Qt::RichText);
        m_tipLabel->setForegroundRole(QPalette::ToolTipText);
        m_tipLabel->setBackgroundRole(QPalette::ToolTipBase);
        m_tipLabel->setAutoFillBackground(true);
        m_tipLabel->setFrameStyle(QFrame::Box | QFrame::Plain);
        m_tipLabel->setMargin(2);
        m_tipLabel->setWordWrap(true);
    }
    const auto escaped = [](const QByteArray& part) { return QString::fromUtf8(part).toHtmlEscaped(); };
    // The signature on one line, the prelude's note under it wrapped.
    const qsizetype lineEnd = m_tip.indexOf('\n') < 0 ? m_tip.size() : m_tip.indexOf('\n');
    const QByteArray signature = m_tip.left(lineEnd);
    const auto [start, end] = m_tipHighlight;
    QString html = QStringLiteral("<span style=\"white-space:pre\">%1<b>%2</b>%3</span>")
                       .arg(escaped(signature.left(start)), escaped(signature.mid(start, end - start)),
                            escaped(signature.mid(end)));
    if (lineEnd < m_tip.size())
        html += QStringLiteral("<br>") + escaped(m_tip.mid(lineEnd + 1));
    m_tipLabel->setText(html);
    m_tipLabel->setFont(m_editor.font());
    // As wide as the signature (in bold, to be sure), the note wrapped to
    // that or to a readable width.
    QFont bold = m_tipLabel->font();
    bold.setBold(true);
    const int signatureWidth = QFontMetrics(bold).horizontalAdvance(QString::fromUtf8(signature));
    const int chrome = 2 * (m_tipLabel->margin() + m_tipLabel->frameWidth()) + 4;
    m_tipLabel->setFixedWidth(
        std::min(TipMaxWidth, std::max(signatureWidth, lineEnd < m_tip.size() ? TipMaxWidth * 2 / 3 : 0)) + chrome);
    m_tipLabel->adjustSize();
    const int x = int(m_editor.SendScintilla(Sci::SCI_POINTXFROMPOSITION, 0L, long(at)));
    const int y = int(m_editor.SendScintilla(Sci::SCI_POINTYFROMPOSITION, 0L, long(at)))
                  + int(m_editor.SendScintilla(Sci::SCI_TEXTHEIGHT, 0L));
    m_tipLabel->move(m_editor.viewport()->mapToGlobal(QPoint(x, y)));
    m_tipLabel->show();
}

void Completion::complete()
{
    const Word word = wordBeforeCaret();
    if (!inCode(word.start + int(word.text.size()), !word.text.isEmpty()))
        return;
    showList(word, true);
}

void Completion::showList(const Word& word, bool explicitly)
{
    const QList<a68::CompletionItem> items =
        a68::completionsAt(explicitly ? names() : namesWhileTyping(), word.start, word.text);
    const bool onlyItself = items.size() == 1 && items.first().name == word.text;
    if (items.isEmpty() || (onlyItself && !explicitly)) {
        if (isListShown())
            m_editor.SendScintilla(Sci::SCI_AUTOCCANCEL);
        return;
    }
    QByteArray list;
    for (const a68::CompletionItem& item : items) {
        if (!list.isEmpty())
            list += ItemSeparator;
        list += item.name;
        if (!item.mode.isEmpty())
            list += ModeGap + item.mode;
    }
    // Typing on in a list asked for keeps it one.
    m_listAskedFor = explicitly || (m_listAskedFor && isListShown());
    m_listMoved = false;
    m_editor.SendScintilla(Sci::SCI_AUTOCSHOW, long(word.text.size()), list.constData());
    hookListClicks();
}

// Scintilla's list inserts on a double click; a single click does here.
// The list, a popup, sees the press but no click of its own: the press
// chooses, once the list has taken it as its current row.
void Completion::hookListClicks()
{
    if (m_hookedList && m_hookedList->isVisible())
        return;  // the list already hooked is the one shown: no search of the children
    for (QListWidget* list : m_editor.findChildren<QListWidget*>()) {
        if (list->isVisible())
            m_hookedList = list;
        if (list->property("zorvikClick").toBool())
            continue;
        list->setProperty("zorvikClick", true);
        connect(list, &QListWidget::itemPressed, this, [this] {
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (isListShown())
                        m_editor.SendScintilla(Sci::SCI_AUTOCCOMPLETE);
                },
                Qt::QueuedConnection);
        });
    }
}

// The list shows each name with its mode; only the name goes in, as one
// step of undo.
void Completion::listSelection(const char* selection, int position)
{
    QByteArray name(selection);
    const qsizetype gap = name.indexOf(ModeGap);
    if (gap >= 0)
        name.truncate(gap);
    m_editor.SendScintilla(Sci::SCI_AUTOCCANCEL);
    const long caret = m_editor.SendScintilla(Sci::SCI_GETCURRENTPOS);
    m_editor.SendScintilla(Sci::SCI_BEGINUNDOACTION);
    m_editor.SendScintilla(Sci::SCI_SETTARGETRANGE, long(position), caret);
    m_editor.SendScintilla(Sci::SCI_REPLACETARGET, long(name.size()), name.constData());
    m_editor.SendScintilla(Sci::SCI_GOTOPOS, long(position) + long(name.size()));
    m_editor.SendScintilla(Sci::SCI_ENDUNDOACTION);
}

void Completion::charAdded(int ch)
{
    if (ch == '(' || ch == ',') {
        updateTip(true);
    } else if (ch == ')' && isTipShown()) {
        updateTip(false);
    }
    if (!isWordByte(char(ch))) {
        if (isListShown())
            m_editor.SendScintilla(Sci::SCI_AUTOCCANCEL);
        return;
    }
    const Word word = wordBeforeCaret();
    if (isListShown()) {
        showList(word, false);
        return;
    }
    if (!m_asYouType || word.text.size() < AsYouTypeLetters)
        return;
    if (!inCode(word.start + int(word.text.size()), true))
        return;
    showList(word, false);
}

void Completion::updateTip(bool mayOpen)
{
    if (m_inTipUpdate)
        return;
    m_inTipUpdate = true;
    const int caret = int(m_editor.SendScintilla(Sci::SCI_GETCURRENTPOS));
    std::optional<a68::SignatureTip> tip;
    a68::CallAt call;
    if (inCode(caret, false)) {
        call = a68::callAt(*m_lines, caret);
        tip = a68::signatureTip(namesWhileTyping(), call);
    }
    if (!tip) {
        hideTip();
    } else if (isTipShown() || mayOpen) {
        const std::pair<int, int> highlight{tip->highlightStart, tip->highlightEnd};
        if (!isTipShown() || tip->text != m_tip || call.open != m_tipOpen || highlight != m_tipHighlight) {
            m_tip = tip->text;
            m_tipOpen = call.open;
            m_tipHighlight = highlight;
            showTip(call.nameStart);
        }
    }
    m_inTipUpdate = false;
}

QString Completion::describe(int position)
{
    const a68::NameIndex* index = position >= 0 ? names() : nullptr;
    return index ? a68::describeAt(*index, position) : QString();
}

QString Completion::hoverText(int position)
{
    const QString about = describe(position);
    if (about.isEmpty())
        return {};
    const QString messages = m_editor.diagnosticMarks().messagesAt(position);
    return messages.isEmpty() ? about : messages + QStringLiteral("\n\n") + about;
}

void Completion::showInfo()
{
    const int caret = int(m_editor.SendScintilla(Sci::SCI_GETCURRENTPOS));
    const QString text = hoverText(caret);
    if (text.isEmpty()) {
        emit message(tr("No name at the caret to describe"));
        return;
    }
    const int x = int(m_editor.SendScintilla(Sci::SCI_POINTXFROMPOSITION, 0L, long(caret)));
    const int y = int(m_editor.SendScintilla(Sci::SCI_POINTYFROMPOSITION, 0L, long(caret)))
                  + int(m_editor.SendScintilla(Sci::SCI_TEXTHEIGHT, 0L));
    QToolTip::showText(m_editor.viewport()->mapToGlobal(QPoint(x, y)), text, m_editor.viewport());
}

bool Completion::gotoDeclaration()
{
    return gotoDeclarationAt(int(m_editor.SendScintilla(Sci::SCI_GETCURRENTPOS)));
}

bool Completion::gotoDeclarationAt(int position)
{
    const a68::NameIndex* index = names();
    if (!index) {
        emit message(tr("The text is too large to look for declarations"));
        return false;
    }
    const a68::NameAtPlace place = a68::nameAt(*index, position);
    if (!place.found) {
        emit message(tr("No name at the caret"));
        return false;
    }
    const QString name = QString::fromUtf8(place.name);
    const a68::Declaration* d = index->resolve(place.name, position, place.bold);
    if (!d) {
        const bool prelude = !a68::preludeLookup(a68::PreludeKind::Identifier, place.name).isEmpty()
                             || !a68::preludeLookup(a68::PreludeKind::Mode, place.name).isEmpty()
                             || !a68::preludeLookup(a68::PreludeKind::Operator, place.name).isEmpty();
        emit message(prelude ? tr("%1 is declared in the standard prelude, not in the program").arg(name)
                             : tr("%1 has no declaration in the program").arg(name));
        return false;
    }
    m_back.push_back(int(m_editor.SendScintilla(Sci::SCI_GETCURRENTPOS)));
    if (int(m_back.size()) > BackStackMax)
        m_back.erase(m_back.begin());
    m_editor.jumpTo(int(d->position));
    return true;
}

bool Completion::goBack()
{
    if (m_back.empty()) {
        emit message(tr("No place to go back to"));
        return false;
    }
    const int place = std::min<int>(m_back.back(), int(m_editor.byteLength()));
    m_back.pop_back();
    m_editor.jumpTo(place);
    return true;
}

// The list that showed by itself is an offer, not a question: Return and
// Tab go on with the text (the line breaks, the list closes) until the user
// has moved in the list with an arrow key, and even then when the row is
// the word as typed, which needs no completing. A list asked for with
// Ctrl+Space takes them at once. True when the key was dealt with here.
bool Completion::listKeyPressed(const QKeyEvent& key)
{
    if (key.modifiers() != Qt::NoModifier && key.modifiers() != Qt::KeypadModifier)
        return false;
    switch (key.key()) {
    case Qt::Key_Up: case Qt::Key_Down: case Qt::Key_PageUp: case Qt::Key_PageDown:
        m_listMoved = true;
        return false;
    case Qt::Key_Return: case Qt::Key_Enter: case Qt::Key_Tab:
        break;
    default:
        return false;
    }
    QByteArray row(int(m_editor.SendScintilla(Sci::SCI_AUTOCGETCURRENTTEXT, 0UL, static_cast<char*>(nullptr))), '\0');
    m_editor.SendScintilla(Sci::SCI_AUTOCGETCURRENTTEXT, 0UL, row.data());
    if (const qsizetype gap = row.indexOf(ModeGap); gap >= 0)
        row.truncate(gap);
    if (!m_listAskedFor && (!m_listMoved || row == wordBeforeCaret().text)) {
        // Only the list goes: the key goes on to the editor.
        m_editor.SendScintilla(Sci::SCI_AUTOCCANCEL);
        return false;
    }
    // Scintilla's list takes Return itself; Tab would move the focus first.
    if (key.key() != Qt::Key_Tab)
        return false;
    m_editor.SendScintilla(Sci::SCI_AUTOCCOMPLETE);
    return true;
}

bool Completion::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &m_editor && event->type() == QEvent::KeyPress && isListShown()
        && listKeyPressed(*static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
    }
    if (watched == &m_editor && (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier && (isListShown() || isTipShown())) {
            if (event->type() == QEvent::KeyPress) {
                m_editor.SendScintilla(Sci::SCI_AUTOCCANCEL);
                hideTip();
            }
            event->accept();
            return true;
        }
    }
    if (watched == &m_editor && event->type() == QEvent::FocusOut)
        hideTip();
    if (watched == m_editor.viewport() && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && mouse->modifiers() == Qt::ControlModifier) {
            const QPoint p = mouse->position().toPoint();
            const long position = m_editor.SendScintilla(Sci::SCI_POSITIONFROMPOINTCLOSE, long(p.x()), long(p.y()));
            // After Scintilla's own handling of the release, which would
            // put the selection back where the click was.
            if (position >= 0)
                QMetaObject::invokeMethod(this, [this, position] { gotoDeclarationAt(int(position)); },
                                          Qt::QueuedConnection);
        }
    }
    return QObject::eventFilter(watched, event);
}
