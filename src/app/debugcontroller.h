// The debugger in the window: the Run menu's debug commands, the editor's
// breakpoints and stop arrow, the output pane for the program's output and
// input, the Variables and Call Stack views, and the list for a runtime
// error, around one DebugSession. The window hands it its commands and
// tells it of edits; it keeps the commands' enabled states right.
#pragma once

#include "toolchain/debugsession.h"

#include <QObject>
#include <functional>

class DebugViews;
class DiagnosticModel;
class Dialogs;
class Document;
class OutputPane;
class QAction;
class SourceEditor;
struct IdeState;

class DebugController : public QObject {
    Q_OBJECT

public:
    struct Actions {
        QAction* debug;
        QAction* stepInto;
        QAction* stepOver;
        QAction* stepOut;
        QAction* runToCursor;
        QAction* pause;
    };
    // Each is needed.
    struct Hooks {
        std::function<void()> showViews;          // the pane and the views, before a session
        std::function<void(const QString&)> say;  // a line in the window's status
        std::function<void()> activeChanged;      // a session began or ended
    };

    DebugController(SourceEditor& editor, Document& document, IdeState& state, Dialogs& dialogs, OutputPane& pane,
                    DiagnosticModel& model, DebugViews& views, Actions actions, Hooks hooks, QObject* parent = nullptr);
    ~DebugController() override;

    // F5: starts a session that runs to the first breakpoint, or goes on
    // from a stop.
    void debug();
    // F11 also starts a session, stopped at the program's first unit.
    void stepInto();
    void stepOver();
    void stepOut();
    void runToCursor();
    void pause();
    void stop();
    // Ends a session without a word, for Exit or another run.
    void abandon();

    bool isActive() const;
    DebugSession& session() { return m_session; }
    // The program's input, typed into the pane.
    void send(const QByteArray& line) { m_session.send(line); }

    // The text was edited, or replaced by another.
    void textEdited();
    void textReplaced();

private:
    bool start(bool stopAtStart);
    void resume(DebugSession::Resume how, int line = 0);
    void stopped(const MonitorStop& stop, const MonitorCalls& calls);
    void jumpToLine(int line, int byteOffset);
    void ended(const ProgramEnd& end);
    void updateActions();
    void breakpointsChanged();

    SourceEditor& m_editor;
    Document& m_document;
    IdeState& m_state;
    Dialogs& m_dialogs;
    OutputPane& m_pane;
    DiagnosticModel& m_model;
    DebugViews& m_views;
    Actions m_actions;
    Hooks m_hooks;
    DebugSession m_session;
    bool m_edited = false;      // the text differs from the program being debugged
    bool m_ofThisText = false;  // no New or Open since the session began
    bool m_includesSaid = false;
    qsizetype m_callsBefore = 0;  // the calls a step over or out began in
};
