// Progress shown the way a desktop user expects: nothing for work that ends
// quickly, then a bar in a dialog with a Cancel button; the window repaints
// meanwhile. For work in the background (the pretty printer) the bar only
// says that it goes on.
#pragma once

#include "core/progress.h"
#include "editor/idlework.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <memory>

class InputBlock;
class QProgressDialog;
class QWidget;

class ProgressDialog : public Progress {
public:
    static constexpr int DelayMs = 300;  // no dialog for work shorter than this
    // Work this large shows the dialog at once: it will take longer than the
    // delay, and its first step (making room for a file) takes a while.
    static constexpr qint64 LargeWork = 64 << 20;
    // How long the work goes on between two looks at the window's events:
    // well within the 100 ms in which a click on Cancel must be answered,
    // and short enough that with the events themselves the window never
    // stands still for 50 ms. The editor's idle styling waits meanwhile
    // (editor/idlework.h), but a paint of the editor the window asks for
    // still styles what it shows, for up to 20 ms.
    static constexpr int PumpEveryMs = 12;
    static constexpr char DialogObjectName[] = "progressDialog";

    ProgressDialog(QWidget* parent, const QString& label);
    ~ProgressDialog() override;

    void advance(qint64 done, qint64 total) override;
    void waiting() override;
    bool cancelled() const override { return m_cancelled; }
    void followBackground(std::function<void()> cancel) override;

private:
    void pump();
    void makeDialog(int maximum);

    QWidget* m_parent;
    QString m_label;
    QElapsedTimer m_started;
    QElapsedTimer m_lastPump;
    qint64 m_done = 0;
    qint64 m_total = 0;
    bool m_cancelled = false;
    std::function<void()> m_cancel;
    QPointer<QProgressDialog> m_dialog;
    std::unique_ptr<InputBlock> m_block;
    // The editor's own styling waits while the work runs: the pauses the
    // work leaves are the window's.
    IdleWorkHold m_hold;
};
