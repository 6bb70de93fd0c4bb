#include "editor/idlework.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

namespace {

// Sees the events of every object on the window's thread while a hold
// lives. QScintilla's idle work is driven by a zero-interval QTimer whose
// parent is its editor's engine object (QsciScintillaQt, not a widget and
// not one of the editor's children); a tick of it is swallowed, and the
// timer, still started, ticks again on the next turn.
class IdleTimerFilter : public QObject {
public:
    int holds = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        return event->type() == QEvent::Timer && qobject_cast<QTimer*>(watched) && watched->parent()
            && watched->parent()->inherits("QsciScintillaQt");
    }
};

QPointer<IdleTimerFilter> filter;

}  // namespace

IdleWorkHold::IdleWorkHold()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    if (!filter) {
        filter = new IdleTimerFilter;
        filter->setParent(app);  // it goes with the application
    }
    if (filter->holds++ == 0)
        app->installEventFilter(filter);
}

IdleWorkHold::~IdleWorkHold()
{
    if (!filter)
        return;
    // Two hops: within one pass over the due timers, QScintilla's may come
    // after the first, and would run on the same turn as the command's end.
    QTimer::singleShot(0, filter, [] {
        QTimer::singleShot(0, filter, [] {
            if (--filter->holds == 0)
                QCoreApplication::instance()->removeEventFilter(filter);
        });
    });
}

bool IdleWorkHold::held()
{
    return filter && filter->holds > 0;
}
