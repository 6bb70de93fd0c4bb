// The output pane under the editor, beside the list: a program run in the
// IDE shows here what it prints (OutputView), takes here what the user
// types (one line, sent with a line end on Enter; Ctrl+D ends the input),
// and says here whether it runs, waits for input, or how it ended and after
// how long. The pane only shows and forwards; ProgramRun runs.
#pragma once

#include "editor/outputview.h"
#include "toolchain/programrun.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QToolButton;

// What the pane's status says.
inline constexpr char PaneRunning[] = "Running";
inline constexpr char PaneWaiting[] = "Waiting for input: type a line and press Enter (Ctrl+D ends the input)";

class OutputPane : public QWidget {
    Q_OBJECT

public:
    explicit OutputPane(QWidget* parent = nullptr);
    ~OutputPane() override;

    // A new run: the old output goes; `what` says what runs, and the
    // status says `running` (PaneRunning when empty) while the program
    // runs and does not wait for its input.
    void begin(const QString& what, const QString& running = QString());
    void output(OutputStream stream, const QByteArray& bytes);
    void setWaiting(bool waiting);
    void end(const ProgramEnd& end);
    // A run that could not start: why.
    void refuse(const QString& why);
    // What the status says, from outside (the debugger's stops).
    void setStatus(const QString& text);
    // Under the debugger the monitor reads the same input: it is never
    // ended (a68g would ask to end itself without end).
    void setInputEndAllowed(bool allowed) { m_inputEndAllowed = allowed; }

    OutputView& view() const { return *m_view; }
    QLineEdit& input() const { return *m_input; }
    QString status() const;
    bool isRunning() const { return m_running; }
    void setFontSize(int points);
    // The height at which the view shows `lines` whole lines of output at
    // its font size, with the status and the input around it.
    int heightForLines(int lines) const;

    // "exit status 0 after 0.25 s" and the like.
    static QString endText(const ProgramEnd& end);

signals:
    // A typed line, with its line end.
    void typed(const QByteArray& line);
    void inputEnded();
    void stopRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void sendLine();

    OutputView* m_view;
    QLineEdit* m_input;
    QLabel* m_status;
    QToolButton* m_stop;
    bool m_running = false;
    QString m_runningText;
    bool m_inputEnded = false;
    bool m_inputEndAllowed = true;
};
