// The Recent submenu of the File menu: the files last opened or saved, most
// recent first (core/recentfiles.h keeps the list's rules). Choosing a file
// that has gone since reports it and takes it off the list.
#pragma once

#include <QObject>
#include <QStringList>
#include <functional>

class Dialogs;
class QMenu;

inline constexpr char RecentMenuTitle[] = "Recent";
inline constexpr char RecentFileGoneMsg[] = "File \"%s\" no longer exists. It is taken off the Recent list.";

class RecentMenu : public QObject {
    Q_OBJECT

public:
    struct Hooks {
        std::function<void(const QString& path)> open;        // opens a file that is there
        std::function<void(const QStringList& files)> changed;  // the list to remember
    };

    // Fills `menu`, which stays the caller's.
    RecentMenu(QMenu& menu, Dialogs& dialogs, Hooks hooks, QObject* parent = nullptr);

    const QStringList& files() const { return m_files; }
    // The list as remembered, shown without telling `changed`.
    void setFiles(const QStringList& files);
    // A file just opened or saved goes to the top.
    void add(const QString& path);
    // What the item for `path` does.
    void choose(const QString& path);

private:
    void update(const QStringList& files);
    void rebuild();

    QMenu& m_menu;
    Dialogs& m_dialogs;
    Hooks m_hooks;
    QStringList m_files;
};
