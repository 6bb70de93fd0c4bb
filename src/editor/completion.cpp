#include "editor/completion.h"

#include "editor/diagnosticmarks.h"
#include "editor/idlework.h"
#include "editor/sourceeditor.h"
#include "text/a68names.h"
#include "text/a68prelude.h"
#include "text/analysedtext.h"
#include "text/completions.h"
#include "text/hovertext.h"
#include "text/namebinding.h"
#include "text/signaturetips.h"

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

QString notReadYet()
{
    return QObject::tr("The program's names are still being read: this shows those read so far");
}

}  // namespace

Completion::Completion(SourceEditor& editor) : m_editor(editor)
{
    m_refresh.setSingleShot(true);
    m_refresh.setInterval(RefreshMs);
    connect(&m_refresh, &QTimer::timeout, this, &Completion::readSlice);
    m_slices.setSingleShot(true);
    m_slices.setInterval(0);
    connect(&m_slices, &QTimer::timeout, this, &Completion::readSlice);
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
    connect(&m_editor, &SourceEditor::edited, this, &Completion::edited);
    m_editor.installEventFilter(this);
    m_editor.viewport()->installEventFilter(this);
}

Completion::~Completion() = default;

void Completion::reset()
{
    m_editor.SendScintilla(Sci::SCI_AUTOCCANCEL);
    hideTip();
    m_refresh.stop();
    m_slices.stop();
    m_namesWanted = false;
    m_back.clear();
    m_tip.clear();
    m_tipOpen = -1;
}

// Once the names were asked for, they are read on after each edit once
// typing pauses, so that a hover or a list after the pause finds them read.
void Completion::edited()
{
    if (!m_namesWanted)
        return;
    m_slices.stop();
    m_refresh.start();
}

qsizetype Completion::readingBound() const
{
    return m_editor.analysis().size() <= SlicesReadAllBytes ? -1 : m_editor.caretPosition() + SlicesReadAhead;
}

bool Completion::readNames(std::optional<std::chrono::microseconds> budget, bool nearCaret)
{
    m_namesWanted = true;
    const bool read = m_editor.analysis().readNames(budget, nearCaret ? readingBound() : -1);
    if (!read)
        readOnLater();
    return read;
}

bool Completion::namesCurrent() const
{
    return m_editor.analysis().namesRead();
}

void Completion::readOnLater()
{
    if (!m_refresh.isActive() && !m_slices.isActive())
        m_slices.start(0);
}

// A slice of reading, then the window's events, then the next; none while
// a long command holds the editor's idle work. In a very large text, the
// slices stop past the caret: what lies further is read when a request
// needs it (the window says so meanwhile).
void Completion::readSlice()
{
    if (IdleWorkHold::held()) {
        m_slices.start(HeldRetryMs);
        return;
    }
    const a68::AnalysedText& text = m_editor.analysis();
    const qsizetype upTo = readingBound();
    if (!text.readNames(SliceBudget, upTo) && (upTo < 0 || text.namesReadUpTo() <= std::min(upTo, text.size())))
        m_slices.start(0);
}

Completion::Word Completion::wordBeforeCaret() const
{
    const int caret = m_editor.caretPosition();
    const a68::AnalysedText& text = m_editor.analysis();
    const qsizetype lineStart = text.lineStart(text.lineAt(caret));
    const QByteArrayView line = text.bytes(lineStart, caret - lineStart);
    qsizetype start = line.size();
    while (start > 0 && isWordByte(line[start - 1]))
        --start;
    Word word;
    word.start = int(lineStart + start);
    word.text = line.sliced(start).toByteArray();
    if (!word.text.isEmpty() && word.text[0] >= '0' && word.text[0] <= '9')
        word.text.clear(), word.start = caret;
    return word;
}

// Whether a position is in code: the byte before it a word's (afterWord),
// or the text there outside comments, strings, pragmats and formats.
bool Completion::inCode(int position, bool afterWord) const
{
    return m_editor.analysis().contextAt(position, afterWord) == a68::Context::Code;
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
    const bool read = explicitly ? readNames(ListBudget) : readNames(TypingBudget, true);
    const QList<a68::CompletionItem> items = a68::completionsAt(&m_editor.analysis(), word.start, word.text);
    if (!read && explicitly)
        emit message(notReadYet());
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
    m_editor.replaceRange(position, m_editor.caretPosition(), name);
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
    const int caret = m_editor.caretPosition();
    std::optional<a68::SignatureTip> tip;
    a68::CallAt call;
    if (inCode(caret, false)) {
        call = a68::callAt(m_editor.analysis(), caret);
        if (!call.name.isEmpty()) {
            readNames(TypingBudget, true);
            tip = a68::signatureTip(&m_editor.analysis(), call);
        }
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
    if (position < 0)
        return {};
    const bool read = readNames(HoverBudget);
    const QString about = a68::describeAt(m_editor.analysis(), position);
    if (read)
        return about;
    // Never an empty answer that looks like nothing is there.
    if (!about.isEmpty())
        return about + QStringLiteral("\n") + notReadYet();
    const std::optional<a68::Token> t = m_editor.analysis().codeTokenAt(position);
    const bool name = t
                      && (t->kind == a68::TokenKind::Identifier
                          || (t->kind == a68::TokenKind::Bold && t->style != a68::Style::Keyword)
                          || t->kind == a68::TokenKind::OperatorSymbol || t->kind == a68::TokenKind::Equals);
    return name ? notReadYet() : QString();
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
    const int caret = m_editor.caretPosition();
    const QString text = hoverText(caret);
    if (text.isEmpty()) {
        emit message(namesCurrent() ? tr("No name at the caret to describe") : notReadYet());
        return;
    }
    const int x = int(m_editor.SendScintilla(Sci::SCI_POINTXFROMPOSITION, 0L, long(caret)));
    const int y = int(m_editor.SendScintilla(Sci::SCI_POINTYFROMPOSITION, 0L, long(caret)))
                  + int(m_editor.SendScintilla(Sci::SCI_TEXTHEIGHT, 0L));
    QToolTip::showText(m_editor.viewport()->mapToGlobal(QPoint(x, y)), text, m_editor.viewport());
}

bool Completion::gotoDeclaration()
{
    return gotoDeclarationAt(m_editor.caretPosition());
}

bool Completion::gotoDeclarationAt(int position)
{
    if (!readNames(GotoBudget)) {
        emit message(tr("The program's names are still being read: try again in a moment"));
        return false;
    }
    const a68::Binding b = a68::bindingAt(m_editor.analysis(), position);
    const QString name = QString::fromUtf8(b.name);
    switch (b.kind) {
    case a68::Binding::Kind::NoName:
        emit message(tr("No name at the caret"));
        return false;
    case a68::Binding::Kind::Prelude:
        emit message(b.isField ? tr("%1 is a field of %2 of the standard prelude").arg(name, QString::fromUtf8(b.structure))
                               : tr("%1 is declared in the standard prelude, not in the program").arg(name));
        return false;
    case a68::Binding::Kind::Undeclared:
        emit message(tr("%1 has no declaration in the program").arg(name));
        return false;
    case a68::Binding::Kind::Undecided:
        emit message(b.isField ? tr("Which structure %1 is selected from cannot be told here").arg(name)
                               : tr("Which declaration of %1 its operands select cannot be told here").arg(name));
        return false;
    case a68::Binding::Kind::Program:
        break;
    }
    m_back.push_back(m_editor.caretPosition());
    if (int(m_back.size()) > BackStackMax)
        m_back.erase(m_back.begin());
    m_editor.jumpTo(int(b.declaration->position));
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
