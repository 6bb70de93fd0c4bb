#include "editor/documentsettings.h"

#include <Qsci/qscilexer.h>
#include <Qsci/qsciscintilla.h>

namespace {

using Sci = QsciScintillaBase;

// The word lists Scintilla numbers 0 to 8; QScintilla's lexers count from 1.
constexpr int KeywordSets = 9;

// Properties QsciScintilla::setLexer sets beside the lexer's own.
constexpr const char* EditorProperties[] = {"fold", "fold.html"};

QByteArray stringResult(const QsciScintilla& editor, unsigned int message, const char* key)
{
    const auto w = reinterpret_cast<uintptr_t>(key);
    const long length = editor.SendScintilla(message, w, static_cast<const char*>(nullptr));
    if (length <= 0)
        return QByteArray();
    QByteArray value(length + 1, '\0');
    editor.SendScintilla(message, w, value.data());
    value.truncate(qstrnlen(value.constData(), value.size()));
    return value;
}

}  // namespace

DocumentSettings DocumentSettings::of(const QsciScintilla& editor)
{
    DocumentSettings s;
    s.codePage = editor.SendScintilla(Sci::SCI_GETCODEPAGE);
    s.eolMode = editor.SendScintilla(Sci::SCI_GETEOLMODE);
    s.tabWidth = editor.SendScintilla(Sci::SCI_GETTABWIDTH);
    s.indent = editor.SendScintilla(Sci::SCI_GETINDENT);
    s.useTabs = editor.SendScintilla(Sci::SCI_GETUSETABS) != 0;
    s.tabIndents = editor.SendScintilla(Sci::SCI_GETTABINDENTS) != 0;
    s.backspaceUnindents = editor.SendScintilla(Sci::SCI_GETBACKSPACEUNINDENTS) != 0;
    s.readOnly = editor.SendScintilla(Sci::SCI_GETREADONLY) != 0;
    s.lexer = editor.SendScintilla(Sci::SCI_GETLEXER);
    QList<QByteArray> names = stringResult(editor, Sci::SCI_PROPERTYNAMES, nullptr).split('\n');
    for (const char* own : EditorProperties)
        if (!names.contains(own))
            names << own;
    // Only those set: an empty value is one never set, which the lexer of
    // the next document leaves at its own default just the same.
    for (const QByteArray& name : names) {
        const QByteArray value = name.isEmpty() ? QByteArray() : stringResult(editor, Sci::SCI_GETPROPERTY, name.constData());
        if (!value.isEmpty())
            s.properties.append({name, value});
    }
    return s;
}

void DocumentSettings::applyTo(QsciScintilla& editor) const
{
    editor.SendScintilla(Sci::SCI_SETCODEPAGE, codePage);
    editor.SendScintilla(Sci::SCI_SETEOLMODE, eolMode);
    editor.SendScintilla(Sci::SCI_SETTABWIDTH, tabWidth);
    editor.SendScintilla(Sci::SCI_SETINDENT, indent);
    editor.SendScintilla(Sci::SCI_SETUSETABS, long(useTabs));
    editor.SendScintilla(Sci::SCI_SETTABINDENTS, long(tabIndents));
    editor.SendScintilla(Sci::SCI_SETBACKSPACEUNINDENTS, long(backspaceUnindents));
    editor.SendScintilla(Sci::SCI_SETLEXER, lexer);
    for (const auto& [name, value] : properties)
        editor.SendScintilla(Sci::SCI_SETPROPERTY, name.constData(), value.constData());
    if (const QsciLexer* own = editor.lexer())
        for (int set = 0; set < KeywordSets; ++set) {
            const char* words = own->keywords(set + 1);
            editor.SendScintilla(Sci::SCI_SETKEYWORDS, static_cast<uintptr_t>(set), words ? words : "");
        }
    editor.SendScintilla(Sci::SCI_SETREADONLY, long(readOnly));
}
