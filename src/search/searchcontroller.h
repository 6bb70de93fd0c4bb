// PLACEHOLDER until the search is built: the find and replace commands.
#pragma once

class Dialogs;
class SourceEditor;
class QWidget;

class SearchController {
public:
    SearchController(SourceEditor& editor, Dialogs& dialogs, QWidget* parent)
        : m_editor(editor), m_dialogs(dialogs), m_parent(parent) {}
    void findMenuItemClick() {}
    void replaceMenuItemClick() {}

private:
    SourceEditor& m_editor;
    Dialogs& m_dialogs;
    QWidget* m_parent;
};
