#include "app/progressdialog.h"

#include <QCoreApplication>
#include <QProgressDialog>

namespace {

constexpr int PumpEveryMs = 40;

}  // namespace

ProgressDialog::ProgressDialog(QWidget* parent, const QString& label) : m_parent(parent), m_label(label)
{
    m_started.start();
    m_lastPump.start();
}

ProgressDialog::~ProgressDialog()
{
    delete m_dialog.data();
}

void ProgressDialog::advance(qint64 done, qint64 total)
{
    const bool large = total >= LargeWork;
    if (m_lastPump.elapsed() < PumpEveryMs && !(large && !m_dialog))
        return;
    m_lastPump.restart();
    if (!m_dialog && (large || m_started.elapsed() >= DelayMs)) {
        // No Cancel: half a file read or written is worth nothing, and the
        // work is bounded by the disk's speed.
        m_dialog = new QProgressDialog(m_label, QString(), 0, 1000, m_parent);
        m_dialog->setObjectName(QLatin1String(DialogObjectName));
        m_dialog->setWindowModality(Qt::ApplicationModal);
        m_dialog->setMinimumDuration(0);
        m_dialog->setAutoClose(false);
        m_dialog->setAutoReset(false);
    }
    if (m_dialog && total > 0)
        m_dialog->setValue(int(done * 1000 / total));
    // Paint, but hold back the user's input (and requests to close the
    // window) until the work is done: the document is half there.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
