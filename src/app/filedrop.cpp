/*
 * Filters the drag events of the widgets it watches: a move is accepted while the data names a
 * local file, and the drop hands that file's path to the callback. Both stages ask droppedFile, so
 * a drop is judged by the same test as the drag before it.
 */
#include "app/filedrop.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QWidget>

FileDrop::FileDrop(std::function<void(const QString& path)> open, QObject* parent)
    : QObject(parent), m_open(std::move(open))
{
}

void FileDrop::watch(QWidget* widget)
{
    widget->setAcceptDrops(true);
    widget->installEventFilter(this);
}

QString FileDrop::droppedFile(const QMimeData* data)
{
    if (!data || !data->hasUrls())
        return QString();
    for (const QUrl& url : data->urls())
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            return url.toLocalFile();
    return QString();
}

bool FileDrop::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both types.
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (droppedFile(drag->mimeData()).isEmpty())
            break;
        drag->acceptProposedAction();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const QString path = droppedFile(drop->mimeData());
        if (path.isEmpty())
            break;
        drop->acceptProposedAction();
        // The path is captured by value, as the drop's data may be gone when the event loop runs
        // this.
        QTimer::singleShot(0, this, [this, path] { m_open(path); });
        return true;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
