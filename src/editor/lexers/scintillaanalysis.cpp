/*
 * Keeps an analysis of an editor's text in step with its buffer. Edits arrive as Scintilla
 * notifications and are passed on as position, bytes removed and bytes added; the text itself is
 * fetched through Source when the analysis reads it.
 */
#include "editor/lexers/scintillaanalysis.h"

#include <Qsci/qsciscintillabase.h>

using Sci = QsciScintillaBase;

ScintillaAnalysis::ScintillaAnalysis(QsciScintillaBase& editor)
    : QObject(&editor), m_source(editor), m_text(std::make_unique<a68::AnalysedText>(m_source))
{
    const long mask = editor.SendScintilla(Sci::SCI_GETMODEVENTMASK);
    // Added to the existing mask, so that notifications others rely on keep coming.
    editor.SendScintilla(Sci::SCI_SETMODEVENTMASK, mask | Sci::SC_MOD_BEFOREINSERT | Sci::SC_MOD_BEFOREDELETE);
    connect(&editor, &Sci::SCN_MODIFIED, this,
            [this](int position, int type, const char*, int length, int, int, int, int, int, int) {
                // Three bytes inserted at 10 become edited(10, 0, 3), and three deleted there
                // edited(10, 3, 0).
                if (type & Sci::SC_MOD_BEFOREINSERT)
                    m_text->edited(position, 0, length);
                else if (type & Sci::SC_MOD_BEFOREDELETE)
                    m_text->edited(position, length, 0);
            });
}

ScintillaAnalysis::~ScintillaAnalysis() = default;

qsizetype ScintillaAnalysis::Source::size() const
{
    return qsizetype(m_call(Sci::SCI_GETLENGTH));
}

QByteArrayView ScintillaAnalysis::Source::read(qsizetype start, qsizetype length) const
{
    if (length <= 0)
        return {};
    // The view points into Scintilla's own memory, so it must not be used after the text changes.
    const auto* text = reinterpret_cast<const char*>(m_call(Sci::SCI_GETRANGEPOINTER, uintptr_t(start), intptr_t(length)));
    return QByteArrayView(text, length);
}
