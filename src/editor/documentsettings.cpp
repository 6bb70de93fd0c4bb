/*
 * Copies the settings Scintilla holds per document from one editor to another. Reading asks the
 * source one message per setting and keeps the answers in a plain struct, so the source is not
 * needed afterwards; applying sends the matching set messages to the target. Word lists are the
 * exception: they are not in the struct but are taken from the lexer object at the time of
 * applying.
 */
#include "editor/documentsettings.h"

#include <Qsci/qscilexer.h>
#include <Qsci/qsciscintilla.h>

namespace {

using Sci = QsciScintillaBase;

// The word lists Scintilla numbers 0 to 8; QScintilla's lexers count from 1.
constexpr int KeywordSets = 9;

// Properties QsciScintilla::setLexer sets beside the lexer's own.
constexpr const char* EditorProperties[] = {"fold", "fold.html"};

// Asks twice: with a null buffer Scintilla only tells the length, then it fills a buffer of that
// size. The value "1" has length 1, gets two bytes for its closing zero, and is cut back to one. A
// length of zero or less gives an empty array.
QByteArray stringResult(const QsciScintillaBase& editor, unsigned int message, const char* key)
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

DocumentSettings DocumentSettings::of(const QsciScintillaBase& editor)
{
    DocumentSettings s;
    s.codePage = editor.SendScintilla(Sci::SCI_GETCODEPAGE);
    s.eolMode = editor.SendScintilla(Sci::SCI_GETEOLMODE);
    s.tabWidth = editor.SendScintilla(Sci::SCI_GETTABWIDTH);
    s.indent = editor.SendScintilla(Sci::SCI_GETINDENT);
    s.useTabs = editor.SendScintilla(Sci::SCI_GETUSETABS) != 0;
    s.tabIndents = editor.SendScintilla(Sci::SCI_GETTABINDENTS) != 0;
    s.backspaceUnindents = editor.SendScintilla(Sci::SCI_GETBACKSPACEUNINDENTS) != 0;
    s.lexerId = editor.SendScintilla(Sci::SCI_GETLEXER);
    // With no names to tell, the split still yields one empty name, which the loop below skips.
    QList<QByteArray> names = stringResult(editor, Sci::SCI_PROPERTYNAMES, nullptr).split('\n');
    for (const char* own : EditorProperties)
        if (!names.contains(own))
            names << own;
    // Only those set: an empty value is one never set, which the lexer of
    // the next document leaves at its own default just the same.
    for (const QByteArray& name : names) {
        // Each value is read as text, whatever type the lexer gives the property.
        const QByteArray value = name.isEmpty() ? QByteArray() : stringResult(editor, Sci::SCI_GETPROPERTY, name.constData());
        if (!value.isEmpty())
            s.properties.append({name, value});
    }
    return s;
}

void DocumentSettings::applyTo(QsciScintillaBase& target, const QsciLexer* lexerObject) const
{
    target.SendScintilla(Sci::SCI_SETCODEPAGE, codePage);
    target.SendScintilla(Sci::SCI_SETEOLMODE, eolMode);
    target.SendScintilla(Sci::SCI_SETTABWIDTH, tabWidth);
    target.SendScintilla(Sci::SCI_SETINDENT, indent);
    target.SendScintilla(Sci::SCI_SETUSETABS, long(useTabs));
    target.SendScintilla(Sci::SCI_SETTABINDENTS, long(tabIndents));
    target.SendScintilla(Sci::SCI_SETBACKSPACEUNINDENTS, long(backspaceUnindents));
    // The lexer has to be chosen before the properties and word lists: Scintilla passes those on
    // to the lexer in place when they arrive.
    target.SendScintilla(Sci::SCI_SETLEXER, lexerId);
    for (const auto& [name, value] : properties)
        target.SendScintilla(Sci::SCI_SETPROPERTY, name.constData(), value.constData());
    if (lexerObject)
        for (int set = 0; set < KeywordSets; ++set) {
            // Set 0 takes keywords(1) and set 8 takes keywords(9). A set the lexer has no words
            // for comes back null and is sent as an empty list.
            const char* words = lexerObject->keywords(set + 1);
            target.SendScintilla(Sci::SCI_SETKEYWORDS, static_cast<uintptr_t>(set), words ? words : "");
        }
}
