#include "editor/editoraccessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

namespace {

// QScintilla's accessible text interface turns every byte position into a
// character offset by counting from the start of the text, and it does so on
// every update of the view once it exists: a keystroke at the end of a large
// file then costs a scan of the whole file. Qt creates that interface for
// any focus change, whether or not an assistive tool is listening. Unless one
// is active when the editor is first asked for, it gets a plain widget
// interface instead.
QAccessibleInterface* plainEditorAccessible(const QString& className, QObject* object)
{
    if (className == QLatin1String("SourceEditor") && object && object->isWidgetType() && !QAccessible::isActive())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::EditableText);
    return nullptr;
}

}  // namespace

void installEditorAccessibleFactory()
{
    static const bool installed = (QAccessible::installFactory(plainEditorAccessible), true);
    Q_UNUSED(installed);
}
