// What an assistive tool sees of the editor: an editable text whose text,
// caret and selection it can read and set through Qt's accessible text
// interface (offsets as accessibleoffsets.h counts them).
#pragma once

// Installs, once, the factory that gives every SourceEditor that interface,
// whether or not an assistive tool is active yet: Qt keeps the first
// interface it made for a widget until the widget goes, and makes it before
// it knows of any tool (a widget's show asks for it).
void installEditorAccessibleFactory();
