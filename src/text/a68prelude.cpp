// The prelude table, its look-ups, and the reading of a68g's listing that
// makes it.
#include "text/a68prelude.h"

#include <QHash>
#include <QMap>
#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>

namespace a68 {

namespace {

const PreludeEntry GeneratedTable[] = {
#include "text/a68prelude_table.inc"
};
// The a68g it was made from, as the first line of its listing names it
// (the test that regenerates the table checks this too).
constexpr char GeneratedVersion[] = "Algol 68 Genie 3.1.2";

const std::vector<PreludeEntry>& generatedTable()
{
    static const std::vector<PreludeEntry> table(std::begin(GeneratedTable), std::end(GeneratedTable));
    return table;
}

// The table in use: null for the generated one. What it points to is never
// freed (keptTables).
std::atomic<const ParsedPrelude*> tableInUse{nullptr};

std::mutex& keptTablesLock()
{
    static std::mutex lock;
    return lock;
}

std::vector<std::shared_ptr<const ParsedPrelude>>& keptTables()
{
    static std::vector<std::shared_ptr<const ParsedPrelude>> tables;
    return tables;
}

bool isIndicant(QByteArrayView text)
{
    if (text.isEmpty())
        return false;
    for (char c : text)
        if (!((c >= 'A' && c <= 'Z') || c == ' '))
            return false;
    return true;
}

const char* kindWord(PreludeKind kind)
{
    switch (kind) {
    case PreludeKind::Identifier: return "Identifier";
    case PreludeKind::Operator: return "Operator";
    case PreludeKind::Priority: return "Priority";
    case PreludeKind::Mode: return "Mode";
    }
    return "Identifier";
}

// a68g writes `[, ]` for a row of two dimensions; a reader writes `[,]`.
QByteArray tidyBounds(QByteArray text)
{
    return text.replace("[, , ]", "[,,]").replace("[, ]", "[,]");
}

}  // namespace

QByteArray withoutBlanks(QByteArrayView name)
{
    QByteArray out;
    out.reserve(name.size());
    for (char c : name)
        if (c != ' ' && c != '\t')
            out += c;
    return out;
}

const std::vector<PreludeEntry>& preludeTable()
{
    const ParsedPrelude* table = tableInUse.load(std::memory_order_acquire);
    return table ? table->entries : generatedTable();
}

void usePreludeTable(std::shared_ptr<const ParsedPrelude> table)
{
    const ParsedPrelude* raw = table.get();
    if (table) {
        const std::lock_guard<std::mutex> lock(keptTablesLock());
        std::vector<std::shared_ptr<const ParsedPrelude>>& kept = keptTables();
        if (std::find(kept.begin(), kept.end(), table) == kept.end())
            kept.push_back(std::move(table));
    }
    tableInUse.store(raw, std::memory_order_release);
}

QByteArray preludeVersion()
{
    const ParsedPrelude* table = tableInUse.load(std::memory_order_acquire);
    return table ? table->version : generatedPreludeVersion();
}

QByteArray generatedPreludeVersion()
{
    return GeneratedVersion;
}

QList<const PreludeEntry*> preludeLookup(PreludeKind kind, QByteArrayView name)
{
    const QByteArray key = kind == PreludeKind::Identifier ? withoutBlanks(name) : name.toByteArray();
    const std::vector<PreludeEntry>& table = preludeTable();
    const auto less = [](const PreludeEntry& e, const std::pair<PreludeKind, QByteArrayView>& k) {
        if (e.kind != k.first)
            return e.kind < k.first;
        return QByteArrayView(e.name) < k.second;
    };
    auto it = std::lower_bound(table.begin(), table.end(), std::make_pair(kind, QByteArrayView(key)), less);
    QList<const PreludeEntry*> found;
    for (; it != table.end() && it->kind == kind && QByteArrayView(it->name) == key; ++it)
        found.append(&*it);
    return found;
}

ProcModeParts splitProcMode(QByteArrayView mode)
{
    ProcModeParts parts;
    if (!mode.startsWith("PROC"))
        return parts;
    parts.isProc = true;
    qsizetype i = 4;
    while (i < mode.size() && mode[i] == ' ')
        ++i;
    if (i < mode.size() && mode[i] == '(') {
        int depth = 0;
        qsizetype start = i + 1;
        for (; i < mode.size(); ++i) {
            const char c = mode[i];
            if (c == '(' || c == '[')
                ++depth;
            else if (c == ')' || c == ']') {
                if (--depth == 0) {
                    parts.parameters.append(mode.sliced(start, i - start).trimmed().toByteArray());
                    ++i;
                    break;
                }
            } else if (c == ',' && depth == 1) {
                parts.parameters.append(mode.sliced(start, i - start).trimmed().toByteArray());
                start = i + 1;
            }
        }
    }
    parts.result = mode.sliced(std::min(i, mode.size())).trimmed().toByteArray();
    return parts;
}

ParsedPrelude parsePreludeListing(QByteArrayView listing)
{
    enum class Section { None, Modes, Prelude };
    struct ModeLine {
        QByteArray text;  // with its #NN references
        bool quoted = false;  // a mode of a68g's own that no program can write (SIMPLOUT, ROWS)
    };
    QHash<int, ModeLine> modes;
    QMap<int, std::pair<int, QByteArray>> named;  // target -> (lowest naming mode, name)
    QList<QList<QByteArray>> preludeLines;
    QHash<QByteArray, int> equiTarget;  // DOUBLE -> LONG REAL's mode ...
    ParsedPrelude parsed;
    Section section = Section::None;

    const QList<QByteArray> lines = listing.toByteArray().split('\n');
    if (!lines.isEmpty())
        parsed.version = lines.first().trimmed();
    for (const QByteArray& raw : lines) {
        const QByteArray line = raw.trimmed();
        if (line == "Mode listing") {
            section = Section::Modes;
            continue;
        }
        if (line == "Standard prelude listing") {
            section = Section::Prelude;
            continue;
        }
        if (line.endsWith(" listing") && !line.startsWith('#') && !line.startsWith("tag"))
            section = Section::None;
        if (section == Section::Modes && line.startsWith('#')) {
            const QList<QByteArray> words = line.split(' ');
            const int id = words[0].mid(1).toInt();
            // The mode's text runs up to the first attribute a68g adds in
            // lower case (size, deflex, equi ...).
            QList<QByteArray> textWords;
            int w = 1;
            for (; w < words.size(); ++w) {
                const QByteArray& word = words[w];
                if (!word.isEmpty() && word[0] >= 'a' && word[0] <= 'z')
                    break;
                textWords.append(word);
            }
            QByteArray text = textWords.join(' ');
            for (; w + 1 < words.size(); ++w) {
                if (words[w] != "equi" || !isIndicant(text))
                    continue;
                const int target = words[w + 1].mid(1).toInt();
                equiTarget.insert(text, target);
                auto it = named.find(target);
                if (it == named.end() || it->first > id)
                    named.insert(target, {id, text});
            }
            const bool quoted = text.startsWith('"') && text.indexOf('"', 1) > 0;
            if (quoted)
                text = text.mid(1, text.indexOf('"', 1) - 1);
            modes.insert(id, {text, quoted});
        } else if (section == Section::Modes && line.startsWith("MODE ")) {
            const QList<QByteArray> words = line.simplified().split(' ');
            if (words.size() == 3 && words[2].startsWith('#')) {
                const int target = words[2].mid(1).toInt();
                if (!named.contains(target))
                    named.insert(target, {0, words[1]});
            }
        } else if (section == Section::Prelude && line.startsWith("tag ")) {
            preludeLines.append(line.simplified().split(' '));
        }
    }

    // A mode's own text keeps naming what it stands for; references to it
    // use its name where the prelude gives one.
    QHash<int, QByteArray> resolved;
    std::function<QByteArray(const QByteArray&, int)> resolveText;
    const std::function<QByteArray(int, int)> resolveRef = [&](int id, int depth) -> QByteArray {
        const auto name = named.constFind(id);
        if (name != named.constEnd() && !isIndicant(modes.value(id).text))
            return name->second;
        const auto done = resolved.constFind(id);
        if (done != resolved.constEnd())
            return *done;
        QByteArray text = depth > 32 ? QByteArray("?") : resolveText(modes.value(id).text, depth + 1);
        if (text == "UNION (INT, LONG INT, LONG LONG INT, REAL, LONG REAL, LONG LONG REAL)")
            text = "NUMBER";
        resolved.insert(id, text);
        return text;
    };
    resolveText = [&](const QByteArray& text, int depth) -> QByteArray {
        QByteArray out;
        for (qsizetype i = 0; i < text.size();) {
            if (text[i] == '#') {
                qsizetype j = i + 1;
                while (j < text.size() && text[j] >= '0' && text[j] <= '9')
                    ++j;
                out += resolveRef(text.mid(i + 1, j - i - 1).toInt(), depth);
                i = j;
            } else {
                out += text[i++];
            }
        }
        return tidyBounds(out);
    };

    struct Row {
        PreludeKind kind;
        QByteArray name, mode;
        int tag;
    };
    std::vector<Row> rows;
    for (const QList<QByteArray>& words : preludeLines) {
        if (words.size() < 4)
            continue;
        const int tag = words[1].toInt();
        if (words[2] == "operator" && words.size() >= 5) {
            rows.push_back({PreludeKind::Operator, words[3], resolveText(words.mid(4).join(' '), 0), tag});
        } else if (words[2] == "priority" && words.size() == 5) {
            rows.push_back({PreludeKind::Priority, words[3], words[4], tag});
        } else {
            rows.push_back({PreludeKind::Identifier, words.last(), resolveText(words.mid(2, words.size() - 3).join(' '), 0),
                            tag});
        }
    }
    // The standard modes: each indicant of the mode listing, with what it
    // stands for when that is more than its own name.
    QMap<QByteArray, QByteArray> standardModes;
    const auto isModeName = [](const QByteArray& text) {
        if (!isIndicant(text))
            return false;
        const QList<QByteArray> words = text.split(' ');
        for (qsizetype w = 0; w + 1 < words.size(); ++w)
            if (words[w] != "LONG" && words[w] != "SHORT")
                return false;
        return true;
    };
    for (auto it = modes.constBegin(); it != modes.constEnd(); ++it)
        if (!it->quoted && isModeName(it->text))
            standardModes.insert(it->text, it->text);
    for (auto it = equiTarget.constBegin(); it != equiTarget.constEnd(); ++it) {
        const ModeLine target = modes.value(it.value());
        standardModes.insert(it.key(), isIndicant(target.text) ? target.text : resolveText(target.text, 0));
    }
    for (auto it = standardModes.constBegin(); it != standardModes.constEnd(); ++it)
        rows.push_back({PreludeKind::Mode, it.key(), it.value(), 0});
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        if (a.kind != b.kind)
            return a.kind < b.kind;
        if (a.name != b.name)
            return a.name < b.name;
        return a.tag < b.tag;
    });
    parsed.storage.reserve(rows.size() * 2);
    for (const Row& r : rows) {
        parsed.storage.push_back(r.name);
        const char* name = parsed.storage.back().constData();
        parsed.storage.push_back(r.mode);
        parsed.entries.push_back({r.kind, name, parsed.storage.back().constData()});
    }
    return parsed;
}

QByteArray formatPreludeTable(const ParsedPrelude& prelude)
{
    QByteArray out = "// Generated by tools/prelude/makeprelude from the prelude listing of\n// " + prelude.version
                     + "; do not edit. Kind, name, mode.\n";
    for (const PreludeEntry& e : prelude.entries) {
        out += "{PreludeKind::";
        out += kindWord(e.kind);
        out += ", \"";
        out += QByteArray(e.name).replace("\\", "\\\\").replace("\"", "\\\"");
        out += "\", \"";
        out += QByteArray(e.mode).replace("\\", "\\\\").replace("\"", "\\\"");
        out += "\"},\n";
    }
    return out;
}

}  // namespace a68
