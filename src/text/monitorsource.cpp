/*
 * Converts between the 1-based line and byte that the monitor reports and an offset in the program
 * text, and reads what stands at such an offset from the token and declaration lists. A place
 * outside the text gives -1 from position(), which the lookups built on it turn into false, a null
 * pointer or an empty name. Offsets are pointer differences, so the echo source's lines must point
 * into m_text's own buffer.
 */
#include "text/monitorsource.h"

namespace {

std::vector<std::pair<QByteArray, QByteArray>> modeDeclarations(const a68::NameIndex& names)
{
    std::vector<std::pair<QByteArray, QByteArray>> modes;
    for (const a68::Declaration& d : names.declarations())
        if (d.kind == a68::NameKind::Mode)
            modes.emplace_back(d.name, d.mode);
    return modes;
}

}  // namespace

// Members are initialised in the order the class declares them, which matters here: m_echo and
// m_names read m_text, and m_modes reads m_names.
MonitorSource::MonitorSource(const QByteArray& text)
    : m_text(text), m_echo(m_text), m_names(m_text), m_modes(modeDeclarations(m_names))
{
}

qsizetype MonitorSource::position(int line, int byteOffset) const
{
    if (line < 1 || line > m_echo.lineCount())
        return -1;
    const QByteArrayView l = m_echo.line(line - 1);
    // A byte equal to the line's length is accepted, so the place just past its last byte has a
    // position.
    if (byteOffset < 0 || byteOffset > l.size())
        return -1;
    return l.data() - m_text.constData() + byteOffset;
}

std::pair<int, int> MonitorSource::placeOf(qsizetype position) const
{
    int low = 0, high = m_echo.lineCount() - 1;
    const auto startOf = [&](int i) { return m_echo.line(i).data() - m_text.constData(); };
    while (low < high) {
        // Rounding up keeps the search moving: with low 3 and high 4, mid is 4, where rounding
        // down would give 3 and `low = mid` would loop forever.
        const int mid = (low + high + 1) / 2;
        if (startOf(mid) <= position)
            low = mid;
        else
            high = mid - 1;
    }
    return {low + 1, int(qMax<qsizetype>(0, position - startOf(low)))};
}

bool MonitorSource::startsDeclaration(int line, int byteOffset) const
{
    const qsizetype at = position(line, byteOffset);
    const int t = at < 0 ? -1 : m_names.tokenAt(at);
    if (t < 0)
        return false;
    const a68::NameToken& token = m_names.tokens()[size_t(t)];
    if (token.start != at || token.kind != a68::NameToken::Bold)
        return false;
    using W = a68::NameToken::Word;
    return token.word == W::ModeWord || token.word == W::Proc || token.word == W::Op || token.word == W::Prio;
}

const a68::Declaration* MonitorSource::declarationOfValueAt(qsizetype position) const
{
    const int t = position < 0 ? -1 : m_names.tokenAt(position);
    // A declared value has two tokens before it: in `PROC f = (INT n) INT: n` the routine text's
    // `(` follows `=`, and that follows `f`.
    if (t < 2)
        return nullptr;
    const std::vector<a68::NameToken>& tokens = m_names.tokens();
    if (tokens[size_t(t)].start != position)
        return nullptr;
    const a68::NameToken& sign = tokens[size_t(t) - 1];
    if (sign.kind != a68::NameToken::Equals && sign.kind != a68::NameToken::Becomes)
        return nullptr;
    const qsizetype name = tokens[size_t(t) - 2].start;
    for (const a68::Declaration& d : m_names.declarations())
        if (d.position == name)
            return &d;
    return nullptr;
}

bool MonitorSource::startsDeclaredRoutine(int line, int byteOffset) const
{
    const a68::Declaration* d = declarationOfValueAt(position(line, byteOffset));
    return d && (d->kind == a68::NameKind::Procedure || d->kind == a68::NameKind::Operator);
}

QByteArray MonitorSource::routineName(int line, int byteOffset) const
{
    const a68::Declaration* d = declarationOfValueAt(position(line, byteOffset));
    if (!d)
        return {};
    const bool routine = d->kind == a68::NameKind::Procedure || d->kind == a68::NameKind::Operator ||
                         d->mode.startsWith("PROC") || d->mode.startsWith("REF PROC");
    return routine ? d->name : QByteArray();
}
