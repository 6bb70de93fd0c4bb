#include "app/progressdialog.h"

#include "app/inputblock.h"

#include <QCoreApplication>
#include <QProgressDialog>

ProgressDialog::ProgressDialog(QWidget* parent, const QString& label) : m_parent(parent), m_label(label)
{
    m_started.start();
    m_lastPump.start();
}

ProgressDialog::~ProgressDialog()
{
    m_block.reset();
    delete m_dialog.data();
}

void ProgressDialog::advance(qint64 done, qint64 total)
{
    m_done = done;
    m_total = total;
    const bool large = total >= LargeWork;
    if (m_lastPump.elapsed() < PumpEveryMs && !(large && !m_dialog))
        return;
    pump();
}

void ProgressDialog::waiting()
{
    if (m_lastPump.elapsed() >= PumpEveryMs)
        pump();
}

// The window's events run meanwhile, so the input block starts at once,
// before the dialog shows: a modeless window such as the replace dialog
// would act on the document otherwise. The dialog shows after the same
// delay, counted from its first value.
void ProgressDialog::followBackground(std::function<void()> cancel)
{
    m_cancel = std::move(cancel);
    if (!m_dialog)
        makeDialog(0);  // no maximum: a bar that only moves
    m_dialog->setMinimumDuration(int(qMax<qint64>(0, DelayMs - m_started.elapsed())));
    m_dialog->setValue(0);
}

// Cancel gives the work up; what it began is undone (a load leaves the
// document as it was, a save the file on disk, the pretty printer the text).
void ProgressDialog::makeDialog(int maximum)
{
    m_dialog = new QProgressDialog(m_label, QStringLiteral("Cancel"), 0, maximum, m_parent);
    m_dialog->setObjectName(QLatin1String(DialogObjectName));
    m_dialog->setWindowModality(Qt::ApplicationModal);
    m_dialog->setAutoClose(false);
    m_dialog->setAutoReset(false);
    // The dialog hides itself on Cancel; the work stops at its next step.
    QObject::connect(m_dialog, &QProgressDialog::canceled, m_dialog, [this] {
        if (m_cancelled)
            return;
        m_cancelled = true;
        if (m_cancel)
            m_cancel();
    });
    m_block = std::make_unique<InputBlock>(*m_dialog);
}

void ProgressDialog::pump()
{
    if (!m_dialog && (m_total >= LargeWork || m_started.elapsed() >= DelayMs)) {
        makeDialog(1000);
        m_dialog->setMinimumDuration(0);
        m_dialog->setValue(0);
    }
    // A file that grows while it is read goes past its total.
    if (m_dialog && !m_cancelled && m_total > 0)
        m_dialog->setValue(int(qMin(m_done, m_total) * 1000 / m_total));
    // Until the dialog shows, the user's input waits for the end of the work;
    // then the dialog alone takes it, and every other window drops it, as
    // they would for a modal dialog: the work is half done.
    QCoreApplication::processEvents(m_dialog ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    // Counted from the end: the events can take a while too (the editor
    // styles text in idle time), and the work gets its share between them.
    m_lastPump.restart();
}
