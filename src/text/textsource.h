// Where an analysed text reads its bytes: a text of its own, or another's
// (the editor's buffer), read only when a question needs them.
#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace a68 {

class TextSource {
public:
    virtual ~TextSource() = default;
    virtual qsizetype size() const = 0;
    // [start, start + length) of the text, inside it: valid until the next
    // call or edit.
    virtual QByteArrayView read(qsizetype start, qsizetype length) const = 0;
};

// A text held in memory.
class ByteText : public TextSource {
public:
    explicit ByteText(QByteArray text = {}) : m_text(std::move(text)) {}
    qsizetype size() const override { return m_text.size(); }
    QByteArrayView read(qsizetype start, qsizetype length) const override
    {
        return QByteArrayView(m_text).sliced(start, length);
    }
    const QByteArray& text() const { return m_text; }
    void set(QByteArray text) { m_text = std::move(text); }
    void replace(qsizetype position, qsizetype removed, QByteArrayView inserted)
    {
        m_text.replace(position, removed, inserted.toByteArray());
    }

private:
    QByteArray m_text;
};

}  // namespace a68
