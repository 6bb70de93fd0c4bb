// Files dropped on the window. A drag that carries a local file is taken
// from whatever widget it is over (the editor would otherwise insert the
// file's name as text); other drags go on to the widget as before.
#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QMimeData;
class QWidget;

class FileDrop : public QObject {
    Q_OBJECT

public:
    // `open` is called for the dropped file once the drop has ended, so
    // that the questions it asks do not hold the drag source waiting.
    explicit FileDrop(std::function<void(const QString& path)> open, QObject* parent = nullptr);

    // Takes file drags on `widget`, which then accepts drops.
    void watch(QWidget* widget);

    // The first local file the data names; empty when it names none. A
    // drop of several files opens the first: the IDE holds one document.
    static QString droppedFile(const QMimeData* data);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void(const QString&)> m_open;
};
