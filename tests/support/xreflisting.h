// What a68g's listing says a program's names are bound to, read from the
// prog.l that `a68g --check --listing --xref --tree prog.a68` writes: the
// tags the program declares with their lines (the ranges' tables), and
// each name of the syntax tree with its source line and, for an applied
// one, its tag; a field selected with OF with the structure it is selected
// from, and where each structure's fields are written. A tag the program
// does not declare is the standard prelude's.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QRegularExpression>
#include <QSet>
#include <vector>

struct XrefName {
    enum class Kind { Identifier, Operator, Indicant, Field };
    Kind kind = Kind::Identifier;
    QByteArray name;
    int line = 0;          // 1-based, of the source
    bool defining = false;  // a defining occurrence, or the = of a declaration
    long tag = -1;         // an applied name's; -1 for a field
    QSet<int> fieldLines;  // a field's: where its structure declares it (none: the prelude's)
};

struct XrefListing {
    QHash<long, int> tagLines;  // the program's tags: where each is declared
    QHash<long, QByteArray> tagKinds;  // "label", "operator", "indicant", "priority" or empty for an identifier
    std::vector<XrefName> names;        // in the order of the text
};

inline XrefListing readXrefListing(const QByteArray& listing)
{
    XrefListing out;
    static const QRegularExpression tagLine(QStringLiteral("^\\s+tag (\\d+) (.*), node \\d+, line (\\d+)\\s*$"));
    static const QRegularExpression sourceLine(QStringLiteral("^(\\d+)\\s"));
    static const QRegularExpression node(
        QStringLiteral("^\\s+(\\d+) \\d{6} p\\d\\d \\S+ (?:#(\\d+))?\\s*[| ]*(.*?)\\s*$"));
    static const QRegularExpression named(
        QStringLiteral("^(.*?)\\b(defining-identifier|identifier|defining-operator|operator|defining-indicant|"
                       "indicant|field-identifier) \"([^\"]*)\"(?:, tag (\\d+))?"));
    bool inTree = false;
    int line = 0;
    // The nodes open above the current one, by depth: kind and mode text.
    struct Open {
        int depth;
        QByteArray text;  // what the node line says after its bars
    };
    std::vector<Open> open;
    // Structures' fields written, by their structure's mode text.
    struct FieldDefinition {
        QByteArray name;
        QByteArray structure;
        int line;
    };
    std::vector<FieldDefinition> definitions;
    struct Selection {
        size_t name;  // into out.names
        int depth;    // of the selection node
        bool secondarySeen = false;
        QByteArray structure;
    };
    std::vector<Selection> selections;
    for (const QByteArray& raw : listing.split('\n')) {
        const QString text = QString::fromUtf8(raw);
        if (text.startsWith(QLatin1String("Syntax tree listing")))
            inTree = true;
        if (const QRegularExpressionMatch m = tagLine.match(text); m.hasMatch()) {
            const long tag = m.captured(1).toLong();
            out.tagLines.insert(tag, m.captured(3).toInt());
            const QString what = m.captured(2);
            for (const char* kind : {"label", "operator", "indicant", "priority"})
                if (what.startsWith(QLatin1String(kind) + QLatin1Char(' ')))
                    out.tagKinds.insert(tag, kind);
            continue;
        }
        if (!inTree)
            continue;
        if (const QRegularExpressionMatch m = sourceLine.match(text); m.hasMatch()) {
            line = m.captured(1).toInt();
            continue;
        }
        const QRegularExpressionMatch n = node.match(text);
        if (!n.hasMatch())
            continue;
        const int depth = n.captured(1).toInt();
        const QByteArray body = n.captured(3).toUtf8();
        while (!open.empty() && open.back().depth >= depth)
            open.pop_back();
        // The secondary a field is selected from: the selection's child
        // after its selector.
        for (Selection& s : selections)
            if (!s.secondarySeen && depth == s.depth + 1 && body.endsWith(" secondary")) {
                s.secondarySeen = true;
                s.structure = body.chopped(int(qstrlen(" secondary")));
            }
        // The = of a declaration: no name, but one of the text's = signs
        // that the operators = are counted among.
        if (body.endsWith("equals-symbol \"=\"")) {
            XrefName x;
            x.kind = XrefName::Kind::Operator;
            x.name = "=";
            x.line = line;
            x.defining = true;
            out.names.push_back(x);
        } else if (const QRegularExpressionMatch m = named.match(QString::fromUtf8(body)); m.hasMatch()) {
            const QString kind = m.captured(2);
            XrefName x;
            x.name = m.captured(3).toUtf8();
            x.line = line;
            x.defining = kind.startsWith(QLatin1String("defining"));
            x.tag = m.captured(4).isEmpty() ? -1 : m.captured(4).toLong();
            x.kind = kind.endsWith(QLatin1String("operator"))   ? XrefName::Kind::Operator
                     : kind.endsWith(QLatin1String("indicant")) ? XrefName::Kind::Indicant
                     : kind == QLatin1String("field-identifier") ? XrefName::Kind::Field
                                                                 : XrefName::Kind::Identifier;
            if (x.kind == XrefName::Kind::Field) {
                // In a structure's pack (a definition), or in a selector.
                const bool inSelector = !open.empty() && open.back().text.endsWith("selector");
                if (inSelector && open.size() >= 2)
                    selections.push_back({out.names.size(), open[open.size() - 2].depth, false, QByteArray()});
                if (!inSelector) {
                    x.defining = true;
                    for (auto o = open.rbegin(); o != open.rend(); ++o)
                        if (o->text.startsWith("STRUCT (") && o->text.endsWith(" declarer")) {
                            definitions.push_back({x.name, o->text.chopped(int(qstrlen(" declarer"))), line});
                            break;
                        }
                }
            }
            out.names.push_back(x);
        }
        open.push_back({depth, body});
    }
    // A selection's structure, as a68g writes its mode: through names and
    // rows of it.
    for (const Selection& s : selections) {
        QByteArray structure = s.structure;
        for (bool more = true; more;) {
            more = false;
            if (structure.startsWith("REF ")) {
                structure = structure.mid(4);
                more = true;
            } else if (structure.startsWith("FLEX ")) {
                structure = structure.mid(5);
                more = true;
            } else if (structure.startsWith('[')) {
                structure = structure.mid(structure.indexOf(']') + 1).trimmed();
                more = true;
            }
        }
        XrefName& x = out.names[s.name];
        for (const FieldDefinition& d : definitions)
            if (d.name == x.name && d.structure == structure)
                x.fieldLines.insert(d.line);
    }
    return out;
}
