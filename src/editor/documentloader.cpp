#include "editor/documentloader.h"

#include "core/backgroundstep.h"
#include "core/progress.h"
#include "editor/sourceeditor.h"

#include <Qsci/qsciscintillabase.h>

namespace {

using Sci = QsciScintillaBase;

// Less than this is made at once, without a thread.
constexpr qint64 SmallRoom = 1 << 20;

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
    runBesideTheWindow([holder, room] { holder->SendScintilla(Sci::SCI_ALLOCATE, room); },
                       expectedBytes < SmallRoom ? nullptr : progress);
    if (progress && progress->cancelled())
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
