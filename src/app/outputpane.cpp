/*
 * Joins a status line, a stop button, a view and an input line, and switches them together between
 * running and idle. A run opens with begin and closes with end; refuse shows a reason in place of
 * a run. In between, program output goes to the view, while typed lines, the end of input and stop
 * requests leave as signals. Two flags, m_running and m_inputEnded, decide whether typing still
 * goes out.
 */
#include "app/outputpane.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

OutputPane::OutputPane(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("outputPane"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    auto* top = new QHBoxLayout;
    top->setContentsMargins(2, 0, 2, 0);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("outputStatus"));
    m_status->setAccessibleName(QStringLiteral("Program status"));
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_status->setFocusPolicy(Qt::TabFocus);
    // A long status is cut, never widens the pane.
    m_status->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_stop = new QToolButton(this);
    m_stop->setObjectName(QStringLiteral("outputStop"));
    m_stop->setText(QStringLiteral("Stop"));
    m_stop->setToolTip(QStringLiteral("Stop the program (Shift+F5)"));
    m_stop->setEnabled(false);
    top->addWidget(m_status, 1);
    top->addWidget(m_stop);
    layout->addLayout(top);

    m_view = new OutputView(this);
    m_view->setObjectName(QStringLiteral("outputView"));
    layout->addWidget(m_view, 1);

    m_input = new QLineEdit(this);
    m_input->setObjectName(QStringLiteral("outputInput"));
    m_input->setAccessibleName(QStringLiteral("Input"));
    m_input->setPlaceholderText(QStringLiteral("Input for the program; Enter sends the line, Ctrl+D ends the input"));
    m_input->setEnabled(false);
    // The filter sees keys before the line edit does, so Ctrl+D can be taken here.
    m_input->installEventFilter(this);
    layout->addWidget(m_input);

    connect(m_input, &QLineEdit::returnPressed, this, &OutputPane::sendLine);
    // A click only asks: the button stays enabled until end or refuse turns it off.
    connect(m_stop, &QToolButton::clicked, this, &OutputPane::stopRequested);
}

OutputPane::~OutputPane() = default;

void OutputPane::setFontSize(int points)
{
    m_view->setFontSize(points);
}

// A horizontal scroll bar may take room from the lines.
int OutputPane::heightForLines(int lines) const
{
    // Ten lines of 16 pixels take 160. Added to that are two gaps between the three rows and the
    // view's frame, top and bottom.
    const int text = m_view->lineHeight() * lines;
    const int status = qMax(m_status->sizeHint().height(), m_stop->sizeHint().height());
    const int around = status + m_input->sizeHint().height() + 2 * layout()->spacing() + 2 * m_view->frameWidth()
                       + style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_view);
    return text + around;
}

void OutputPane::begin(const QString& what, const QString& running)
{
    m_running = true;
    // Kept for the whole run, so that setWaiting(false) can bring the same text back.
    m_runningText = running.isEmpty() ? QString::fromLatin1(PaneRunning) : running;
    m_inputEnded = false;
    m_view->clear();
    m_view->note(what);
    m_input->clear();
    m_input->setEnabled(true);
    m_stop->setEnabled(true);
    setStatus(m_runningText);
}

void OutputPane::output(OutputStream stream, const QByteArray& bytes)
{
    m_view->append(stream == OutputStream::Standard ? OutputView::Kind::Output : OutputView::Kind::Error, bytes);
}

void OutputPane::setWaiting(bool waiting)
{
    // A waiting report that comes after the end must not replace the final status.
    if (m_running)
        setStatus(waiting ? QString::fromLatin1(PaneWaiting) : m_runningText);
}

QString OutputPane::endText(const ProgramEnd& end)
{
    // Milliseconds become seconds with two decimals: 1500 gives " after 1.50 s".
    const QString after = QStringLiteral(" after %1 s").arg(double(end.elapsedMs) / 1000.0, 0, 'f', 2);
    switch (end.how) {
    case ProgramEnd::How::Exited: return QStringLiteral("Ended with exit status %1").arg(end.exitCode) + after;
    case ProgramEnd::How::Stopped: return QStringLiteral("Stopped") + after;
    case ProgramEnd::How::Crashed: return QStringLiteral("a68g crashed (signal %1)").arg(end.exitCode) + after;
    // No time is given for a program that never ran.
    case ProgramEnd::How::FailedToStart: break;
    }
    return QStringLiteral("a68g could not be started");
}

void OutputPane::end(const ProgramEnd& end)
{
    m_running = false;
    // Flushed before the notes, so that output still held by the view lands above them.
    m_view->flush();
    const QString text = endText(end);
    if (end.leftRunning)
        m_view->note(QStringLiteral("[The program had started processes that were still running; they were ended "
                                    "with it]"));
    m_view->note(QStringLiteral("[") + text + QStringLiteral("]"));
    m_input->setEnabled(false);
    m_stop->setEnabled(false);
    setStatus(text);
}

void OutputPane::refuse(const QString& why)
{
    // Needs no begin first, and unlike end it clears the view, leaving only the reason.
    m_running = false;
    m_view->clear();
    m_view->note(why);
    m_input->setEnabled(false);
    m_stop->setEnabled(false);
    setStatus(why);
}

QString OutputPane::status() const
{
    return m_status->text();
}

void OutputPane::setStatus(const QString& text)
{
    m_status->setText(text);
    // The accessible name is fixed, so the changing text goes into the description.
    m_status->setAccessibleDescription(text);
}

void OutputPane::sendLine()
{
    if (!m_running || m_inputEnded)
        return;
    // An empty line still sends one byte, the line end; "é" sends three, two of them UTF-8.
    const QByteArray line = m_input->text().toUtf8() + '\n';
    m_input->clear();
    // Over pipes nothing echoes what was typed: the pane does, as a
    // terminal would.
    m_view->append(OutputView::Kind::Input, line);
    emit typed(line);
}

bool OutputPane::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_input && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_D && key->modifiers() == Qt::ControlModifier) {
            if (m_running && !m_inputEnded && m_inputEndAllowed) {
                // Text not yet sent goes out first, with a line end. This must precede setting
                // m_inputEnded, or sendLine would return without sending it.
                if (!m_input->text().isEmpty())
                    sendLine();
                m_inputEnded = true;
                m_input->setEnabled(false);
                m_view->note(QStringLiteral("[End of input]"));
                emit inputEnded();
            }
            // Ctrl+D is swallowed even when the input may not be ended, so it never reaches the
            // line edit.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
