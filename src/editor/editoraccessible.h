// What an assistive tool sees of the editor.
#pragma once

// Installs, once, the factory that picks the editor's accessible interface.
void installEditorAccessibleFactory();
