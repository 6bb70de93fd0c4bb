// Keeps the user's input from every window but one (a wait or progress
// dialog) while the program waits for something. Modality does so only once
// the dialog shows, and it shows late; until then a modeless window, such as
// the replace dialog, would still act on the editor. Input is dropped, not
// held back, as modality drops it: a click meant for the text before the
// wait must not land on the text after it.
#pragma once

#include <QObject>

class QEvent;
class QWidget;

class InputBlock : public QObject {
public:
    // From now until destroyed, only `allowed` and its children take input.
    explicit InputBlock(const QWidget& allowed);
    ~InputBlock() override;
    InputBlock(const InputBlock&) = delete;
    InputBlock& operator=(const InputBlock&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool inAllowed(const QObject* receiver) const;

    const QWidget& m_allowed;
};
