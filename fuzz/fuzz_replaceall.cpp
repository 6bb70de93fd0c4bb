// Replace all, through the replace dialog, the search controller and the
// editor: the text afterwards is what a plain left-to-right replacement of
// the original gives, the reported count is the number of occurrences that
// scan finds, and the editor saw one deletion per occurrence, in order,
// each at that occurrence and none reaching back into text already
// replaced.
//
// Input: byte 0 flags (bit 0: ignore case), byte 1 the find text's length,
// byte 2 the replacement's length, then the find text, the replacement and
// the editor text. Find text and replacement go through QString as typed
// text does; the editor text is any bytes.
#include "fakedialogs.h"
#include "editor/sourceeditor.h"
#include "fuzzcheck.h"
#include "search/replacedialog.h"
#include "search/searchcontroller.h"
#include "search/searchstate.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <cstdint>
#include <vector>

namespace {

struct Edit {
    bool insert;
    qsizetype position;
    qsizetype length;
};

struct Fixture {
    SourceEditor editor;
    FakeDialogs dialogs;
    SearchController search{editor, dialogs, nullptr};
    std::vector<Edit> edits;
    bool recording = false;

    Fixture()
    {
        dialogs.unscripted = FakeDialogs::Unscripted::Default;
        // The editor asks only for the notices before each change.
        QObject::connect(&editor, &QsciScintillaBase::SCN_MODIFIED, &editor,
                         [this](int position, int type, const char*, int length, int, int, int, int, int, int) {
                             if (!recording)
                                 return;
                             if (type & QsciScintillaBase::SC_MOD_BEFOREINSERT)
                                 edits.push_back({true, position, length});
                             if (type & QsciScintillaBase::SC_MOD_BEFOREDELETE)
                                 edits.push_back({false, position, length});
                         });
    }
};

Fixture* fixture = nullptr;

char lowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool isAscii(const QByteArray& b)
{
    for (const char c : b)
        if (uchar(c) >= 0x80)
            return false;
    return true;
}

}  // namespace

// Fontconfig keeps what it loads for a character the first time a font
// for it is needed, for the life of the process; that is not our leak.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" const char* __lsan_default_options()
{
    return "print_suppressions=0";
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Lives for the whole run, as the editor and dialog need it.
    new QApplication(*argc, *argv);
    fixture = new Fixture;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    const bool ignoreCase = data[0] & 1;
    size_t at = 3;
    const size_t findLength = qMin<size_t>(data[1], size - at);
    const QString findText = QString::fromUtf8(reinterpret_cast<const char*>(data + at), qsizetype(findLength));
    at += findLength;
    const size_t replaceLength = qMin<size_t>(data[2], size - at);
    const QString replaceText = QString::fromUtf8(reinterpret_cast<const char*>(data + at), qsizetype(replaceLength));
    at += replaceLength;
    const QByteArray original(reinterpret_cast<const char*>(data + at), qsizetype(size - at));

    // Only plain ASCII gives an independent answer when ignoring case.
    const QByteArray find = findText.toUtf8();
    const QByteArray replacement = replaceText.toUtf8();
    if (find.isEmpty() || (ignoreCase && !(isAscii(find) && isAscii(original))))
        return 0;

    Fixture& f = *fixture;
    ReplaceDialog& dialog = f.search.replaceDialog();
    dialog.setFindText(findText);
    dialog.setReplaceText(replaceText);
    dialog.setCaseSensitivity(ignoreCase ? CaseSensitivity::Ignore : CaseSensitivity::Match);
    // A line edit may refuse some typed characters; then there is nothing
    // to compare with.
    if (dialog.findText() != findText || dialog.replaceText() != replaceText)
        return 0;
    f.editor.setDocumentText(original, true);
    f.dialogs.clear();
    f.edits.clear();
    f.search.state() = SearchState();

    f.recording = true;
    dialog.replaceAllButton()->click();
    f.recording = false;

    // The plain scan: compare at each position; after an occurrence go on
    // right after it.
    const auto equalAt = [&](qsizetype i) {
        for (qsizetype k = 0; k < find.size(); ++k) {
            const char a = original[i + k], b = find[k];
            if (ignoreCase ? lowerAscii(a) != lowerAscii(b) : a != b)
                return false;
        }
        return true;
    };
    std::vector<qsizetype> occurrences;
    QByteArray expected;
    for (qsizetype i = 0; i < original.size();) {
        if (i + find.size() <= original.size() && equalAt(i)) {
            occurrences.push_back(i);
            expected += replacement;
            i += find.size();
        } else {
            expected += original[i];
            ++i;
        }
    }

    FUZZ_CHECK(QByteArray(f.editor.bytes().data(), f.editor.bytes().size()) == expected);
    FUZZ_CHECK(f.dialogs.shown.size() == 1);
    FUZZ_CHECK(f.dialogs.shown.front().text
               == QString::number(occurrences.size()) + QStringLiteral("  replacements made."));

    // Each replacement deletes the occurrence (and inserts the replacement
    // where it was, if any); positions map back to the original through
    // the growth so far.
    size_t next = 0;
    qsizetype growth = 0;
    qsizetype replacedEnd = 0;  // in the current text: the end of the last inserted replacement
    for (size_t e = 0; e < f.edits.size(); ++e) {
        const Edit& d = f.edits[e];
        FUZZ_CHECK(!d.insert);
        FUZZ_CHECK(next < occurrences.size());
        FUZZ_CHECK(d.position >= replacedEnd);
        FUZZ_CHECK(d.position - growth == occurrences[next]);
        FUZZ_CHECK(d.length == find.size());
        qsizetype inserted = 0;
        if (e + 1 < f.edits.size() && f.edits[e + 1].insert) {
            const Edit& i = f.edits[++e];
            FUZZ_CHECK(i.position == d.position);
            inserted = i.length;
        }
        FUZZ_CHECK(inserted == replacement.size());
        replacedEnd = d.position + inserted;
        growth += inserted - d.length;
        ++next;
    }
    FUZZ_CHECK(next == occurrences.size());
    return 0;
}
