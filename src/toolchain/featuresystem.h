// Which a68g the IDE's own features use (the check, the run in the output
// pane, the debugger): the system chosen in a68.ini, else the a68g found
// on the PATH, as `zorvik --check` does; and the words the window's status
// bar says on it. Run, Pretty and Help keep to the chosen system alone.
#pragma once

#include <QString>

// The name looked up on the PATH.
inline constexpr char PathA68gName[] = "a68g";
// What the features say, once, when there is no a68g anywhere.
inline constexpr char NoA68gMsg[] =
    "No a68g was found on the PATH to check and run the program with. Install Algol 68 Genie "
    "(the algol68g package: sudo apt install algol68g), or pick an a68g with Tools > Choose Algol68 System.";

struct FeatureSystem {
    enum class Origin {
        Chosen,  // the system of a68.ini, whether or not it is there
        Path,    // none chosen: the a68g on the PATH
        None,    // none chosen and none on the PATH
    };
    Origin origin = Origin::None;
    QString path;  // the chosen path as written, or the PATH's a68g, absolute; empty for None

    bool found() const { return origin != Origin::None; }
};

// Looks the PATH up afresh each time, so that an a68g installed while the
// IDE runs is found by the next check.
FeatureSystem featureSystem(const QString& chosen);

// The status bar's note: which a68g the features use, its version once it
// is known ("3.1.2"; empty until then), and where it came from, or how to
// get one.
QString featureSystemNote(const FeatureSystem& system, const QString& version = QString());

// Where the file dialog of Choose Algol68 System opens: the folder of the
// a68g on the PATH; empty (the platform's default) when there is none.
QString pathA68gFolder();
