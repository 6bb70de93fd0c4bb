#include "app/help.h"

#include "core/dialogs.h"
#include "core/idestate.h"
#include "core/pathparts.h"
#include "core/shell.h"

void openHelp(const IdeState& state, Dialogs& dialogs, Shell& shell)
{
    if (state.A68Compiler.isEmpty()) {
        dialogs.ShowMessage(QLatin1String(NotConfiguredMsg));
        return;
    }
    shell.OpenDocument(pathInFolder(state.IDEDirectory, QLatin1String(HelpFileName)));
}
