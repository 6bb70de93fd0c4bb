// The program a debug session runs, as the monitor's readers need it: its
// lines for a68g's echoes, its declarations (what names mean, in which
// order they were declared, what the program calls its modes), and what
// the text is at a place the monitor names.
#pragma once

#include "text/a68gecho.h"
#include "text/a68gmode.h"
#include "text/a68names.h"

#include <QByteArray>
#include <vector>

class MonitorSource {
public:
    explicit MonitorSource(const QByteArray& text);

    const QByteArray& text() const { return m_text; }
    const A68gEchoSource& echo() const { return m_echo; }
    const a68::NameIndex& names() const { return m_names; }
    const A68gModeNames& modes() const { return m_modes; }

    // The position in the text of a place (1-based line, byte in it);
    // -1 outside the text.
    qsizetype position(int line, int byteOffset) const;
    // The place of a position in the text: its 1-based line and the byte
    // in that line.
    std::pair<int, int> placeOf(qsizetype position) const;
    // A mode, routine, operator or priority declaration starts there: the
    // monitor's step stops there though nothing runs a learner can see.
    bool startsDeclaration(int line, int byteOffset) const;
    // The routine text of a PROC or OP identity declaration starts there:
    // a68g takes a breakpoint on it, but never stops there.
    bool startsDeclaredRoutine(int line, int byteOffset) const;
    // The name a routine text starting there is declared with (a PROC or
    // OP identity, or a PROC variable's first value); empty for a routine
    // text without one.
    QByteArray routineName(int line, int byteOffset) const;

private:
    // The declaration whose name is the token before the '=' or ':=' just
    // before the token at `position`; nullptr when there is none.
    const a68::Declaration* declarationOfValueAt(qsizetype position) const;

    QByteArray m_text;
    A68gEchoSource m_echo;
    a68::NameIndex m_names;
    A68gModeNames m_modes;
};
