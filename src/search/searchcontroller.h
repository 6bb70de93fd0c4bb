// The find and replace commands: the Edit menu's two commands, the handlers
// of the two modeless dialogs, the search step they share, and replacing in
// the editor.
#pragma once

#include "search/finddialog.h"
#include "search/replacedialog.h"
#include "search/searchstate.h"
#include "text/textsearch.h"

#include <QByteArrayView>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class Dialogs;
class Progress;
class SourceEditor;
class QWidget;

class SearchController {
public:
    SearchController(SourceEditor& editor, Dialogs& dialogs, QWidget* parent);
    ~SearchController();
    SearchController(const SearchController&) = delete;
    SearchController& operator=(const SearchController&) = delete;

    // Edit menu: the next step starts at the top; the dialog shows.
    void findMenuItemClick();
    void replaceMenuItemClick();

    // The dialogs' events, also callable directly.
    void FindDialog1Find();
    void ReplaceDialog1Find();
    void ReplaceDialog1Replace();

    // Made on first use: most sessions never search, and start-up need not
    // build them.
    FindDialog& findDialog();
    ReplaceDialog& replaceDialog();

    // Where the next step starts, and whether the last one found.
    SearchState& state() { return m_state; }

    // Shows a step over a long text, which goes a piece at a time: between
    // pieces the window paints, and a Cancel ends the step with nothing
    // found and the state as it was. Without it the pieces follow one
    // another at once.
    using ProgressFactory = std::function<std::unique_ptr<Progress>(const QString& label)>;
    void setProgress(ProgressFactory progress) { m_progress = std::move(progress); }

private:
    enum class StepMode {
        Interactive,  // "Text was not found!" on a miss; the occurrence selected
        Silent,       // no message; the occurrence selected
        Replacing,    // no message; the occurrence left for the caller to replace
    };
    std::optional<TextMatch> searchStep(const SearchPattern& pattern, const QString& caption, StepMode mode);
    std::optional<TextMatch> findFrom(qint32 start, const SearchPattern& pattern);
    void makeReplacement(const TextMatch& occurrence, QByteArrayView replacement);
    void focusEditor();
    void guarded(const std::function<void()>& handler);

    SourceEditor& m_editor;
    Dialogs& m_dialogs;
    QWidget* m_parent;
    QPointer<FindDialog> m_findDialog;
    QPointer<ReplaceDialog> m_replaceDialog;
    SearchState m_state;
    ProgressFactory m_progress;
};
