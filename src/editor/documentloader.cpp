#include "editor/documentloader.h"

#include "core/backgroundstep.h"
#include "core/progress.h"
#include "editor/documentsettings.h"
#include "editor/sourceeditor.h"

#include <QTimer>
#include <Qsci/qsciscintillabase.h>

namespace {

using Sci = QsciScintillaBase;

// Less than this is made at once, without a thread.
constexpr qint64 SmallRoom = 1 << 20;
constexpr int LeftoverPollMs = 50;

// A holder whose room was still being made when its load was given up. The
// step cannot be stopped, so the holder waits for its end here, beside the
// editor (which outlives every load), and the command that gave it up can
// end at once. It goes when the step has ended, or with the editor.
class Leftover : public QObject {
public:
    Leftover(QObject& owner, std::unique_ptr<BackgroundStep> step, std::unique_ptr<Sci> holder)
        : QObject(&owner), m_holder(std::move(holder)), m_step(std::move(step))
    {
        QObject::connect(&m_poll, &QTimer::timeout, this, [this] {
            if (!m_step->ended())
                return;
            m_poll.stop();
            m_step.reset();
            m_holder.reset();
            deleteLater();
        });
        m_poll.start(LeftoverPollMs);
    }
    // The step first: its end is waited for before the holder goes.
    ~Leftover() override { m_step.reset(); }

private:
    QTimer m_poll;
    std::unique_ptr<Sci> m_holder;
    std::unique_ptr<BackgroundStep> m_step;
};

}  // namespace

DocumentLoader::DocumentLoader(SourceEditor& editor) : m_editor(editor), m_holder(std::make_unique<Sci>())
{
    // The holder is never shown. Polished now, it has no event of its own
    // pending that could reach it while its room is made on another thread.
    m_holder->ensurePolished();
    // No undo history for the loaded text, and no notifications: QScintilla
    // would count the characters from the start of the text after each piece.
    m_holder->SendScintilla(Sci::SCI_SETUNDOCOLLECTION, 0UL);
    m_holder->SendScintilla(Sci::SCI_SETMODEVENTMASK, 0UL);
    // The rest of the editor's document settings: set while the document is
    // empty, they cost nothing.
    DocumentSettings::of(editor).applyTo(*m_holder, editor.lexer());
}

DocumentLoader::~DocumentLoader() = default;

void DocumentLoader::reserve(qint64 expectedBytes, Progress* progress)
{
    if (expectedBytes <= 0)
        return;
    const unsigned long room = static_cast<unsigned long>(expectedBytes + expectedBytes / 16 + 64);
    // SCI_ALLOCATE touches the holder's document alone, which nothing on
    // this thread looks at until it returns.
    Sci* holder = m_holder.get();
    auto step = std::make_unique<BackgroundStep>([holder, room] { holder->SendScintilla(Sci::SCI_ALLOCATE, room); });
    if (step->wait(expectedBytes < SmallRoom ? nullptr : progress))
        return;
    new Leftover(m_editor, std::move(step), std::move(m_holder));
    throw WorkCancelled();
}

void DocumentLoader::append(QByteArrayView piece)
{
    m_holder->SendScintilla(Sci::SCI_APPENDTEXT, static_cast<unsigned long>(piece.size()), piece.data());
}

void DocumentLoader::finish(bool hasLines)
{
    // The editor takes its own reference; the holder's goes with it.
    m_editor.adoptDocument(m_holder->SendScintillaPtrResult(Sci::SCI_GETDOCPOINTER), hasLines);
    m_holder.reset();
}
