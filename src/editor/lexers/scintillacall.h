// Scintilla's direct call for code that talks to it often: no Qt overloads
// or conversions in between, and a pointer comes back whole on every
// platform (SendScintilla returns a long, 32 bits on Windows).
#pragma once

#include <Qsci/qsciscintillabase.h>
#include <cstdint>

class ScintillaCall {
public:
    explicit ScintillaCall(const QsciScintillaBase* editor)
        : m_function(reinterpret_cast<Function>(editor->SendScintillaPtrResult(QsciScintillaBase::SCI_GETDIRECTFUNCTION))),
          m_self(editor->SendScintillaPtrResult(QsciScintillaBase::SCI_GETDIRECTPOINTER))
    {
    }

    intptr_t operator()(unsigned int message, uintptr_t w = 0, intptr_t l = 0) const
    {
        return m_function(m_self, message, w, l);
    }

private:
    using Function = intptr_t (*)(void*, unsigned int, uintptr_t, intptr_t);
    Function m_function;
    void* m_self;
};
