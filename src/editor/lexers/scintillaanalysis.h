// A Scintilla editor's buffer as an analysed text (text/analysedtext.h):
// the bytes read through Scintilla's range pointer, which moves its gap
// only when the gap lies inside the range asked for, and every insertion
// and deletion told to the analysis from Scintilla's "before" notification,
// which is all it needs (it reads nothing until a question is asked).
#pragma once

#include "editor/lexers/scintillacall.h"
#include "text/analysedtext.h"
#include "text/textsource.h"

#include <QObject>
#include <memory>

class QsciScintillaBase;

class ScintillaAnalysis : public QObject {
    Q_OBJECT

public:
    explicit ScintillaAnalysis(QsciScintillaBase& editor);
    ~ScintillaAnalysis() override;

    const a68::AnalysedText& text() const { return *m_text; }
    // The editor shows another document: read it anew.
    void reset() { m_text->reset(); }

private:
    class Source : public a68::TextSource {
    public:
        explicit Source(const QsciScintillaBase& editor) : m_call(&editor) {}
        qsizetype size() const override;
        QByteArrayView read(qsizetype start, qsizetype length) const override;

    private:
        ScintillaCall m_call;
    };

    Source m_source;
    std::unique_ptr<a68::AnalysedText> m_text;
};
