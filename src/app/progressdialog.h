// Progress shown the way a desktop user expects: nothing for work that ends
// quickly, then a bar in a dialog; the window repaints meanwhile.
#pragma once

#include "core/progress.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QString>

class QProgressDialog;
class QWidget;

class ProgressDialog : public Progress {
public:
    static constexpr int DelayMs = 300;  // no dialog for work shorter than this
    // Work this large shows the dialog at once: it will take longer than the
    // delay, and its first step (making room for a file) may hold the window.
    static constexpr qint64 LargeWork = 64 << 20;
    static constexpr char DialogObjectName[] = "progressDialog";

    ProgressDialog(QWidget* parent, const QString& label);
    ~ProgressDialog() override;

    void advance(qint64 done, qint64 total) override;

private:
    QWidget* m_parent;
    QString m_label;
    QElapsedTimer m_started;
    QElapsedTimer m_lastPump;
    QPointer<QProgressDialog> m_dialog;
};
