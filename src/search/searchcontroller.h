// The find and replace commands: the Edit menu's two commands, the handlers
// of the two modeless dialogs, the search step they share, and replacing in
// the editor.
#pragma once

#include "search/finddialog.h"
#include "search/replacedialog.h"
#include "search/textsearch.h"

#include <QByteArrayView>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

class Dialogs;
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

    FindDialog& findDialog() const { return *m_findDialog; }
    ReplaceDialog& replaceDialog() const { return *m_replaceDialog; }

private:
    enum class StepMode {
        Interactive,  // "Text was not found!" on a miss; the occurrence selected
        Silent,       // no message; the occurrence selected
        Replacing,    // no message; the occurrence left for the caller to replace
    };
    std::optional<TextMatch> searchStep(const SearchPattern& pattern, const QString& caption, StepMode mode);
    void makeReplacement(const TextMatch& occurrence, QByteArrayView replacement);
    void focusEditor();
    QByteArrayView textFrom(qint32 start, qsizetype length) const;
    void guarded(const std::function<void()>& handler);

    SourceEditor& m_editor;
    Dialogs& m_dialogs;
    QPointer<FindDialog> m_findDialog;
    QPointer<ReplaceDialog> m_replaceDialog;
    // Scintilla's direct call, which can return a pointer together with
    // arguments on every platform.
    using DirectFunction = intptr_t (*)(void*, unsigned int, uintptr_t, intptr_t);
    DirectFunction m_direct = nullptr;
    void* m_directPointer = nullptr;
};
