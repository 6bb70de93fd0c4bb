// A scripted Dialogs for tests: records what the IDE showed and answers
// with what the test queued. An unexpected question fails the test.
#pragma once

#include "app/dialogs.h"

#include <QStringList>
#include <QTest>
#include <deque>

class FakeDialogs : public Dialogs {
public:
    struct Shown {
        QString kind;     // "ShowMessage", "MessageDlg", "MessageBox", "InputQuery", "FileDialog", "ErrorBox"
        QString text;     // the text, or the file dialog's initial folder
        QString caption;  // MessageBox caption, InputQuery caption, file dialog filter
        int flags = 0;    // MessageBox flags, or the FileDialogKind
    };

    std::vector<Shown> shown;
    std::deque<ModalResult> answers;                // MessageDlg, ErrorBox
    std::deque<std::optional<QString>> files;       // FileDialog
    std::deque<std::optional<QString>> inputs;      // InputQuery: a value for OK, nothing for Cancel

    void ShowMessage(const QString& text) override { shown.push_back({"ShowMessage", text, {}, 0}); }
    ModalResult MessageDlg(const QString& text, QuestionButtons buttons) override
    {
        shown.push_back({"MessageDlg", text, {}, int(buttons)});
        return next(answers, "MessageDlg: " + text);
    }
    ModalResult MessageBox(const QString& text, const QString& caption, int flags) override
    {
        shown.push_back({"MessageBox", text, caption, flags});
        return ModalResult::Ok;
    }
    bool InputQuery(const QString& caption, const QString& prompt, QString& value) override
    {
        shown.push_back({"InputQuery", prompt, caption, 0});
        const std::optional<QString> v = next(inputs, "InputQuery: " + prompt);
        if (v)
            value = *v;
        return v.has_value();
    }
    std::optional<QString> FileDialog(const FileDialogRequest& request) override
    {
        shown.push_back({"FileDialog", request.initialDir, request.filter, int(request.kind)});
        return next(files, "FileDialog");
    }
    ModalResult ErrorBox(const QString& text) override
    {
        shown.push_back({"ErrorBox", text, {}, 0});
        return ModalResult::Ok;
    }

    // The texts shown, of one kind or of all kinds.
    QStringList texts(const QString& kind = QString()) const
    {
        QStringList out;
        for (const Shown& s : shown)
            if (kind.isEmpty() || s.kind == kind)
                out << s.text;
        return out;
    }
    void clear() { shown.clear(); }

private:
    template <class T>
    static T next(std::deque<T>& queue, const QString& what)
    {
        if (queue.empty()) {
            QTest::qFail(qPrintable("unexpected dialog: " + what), __FILE__, __LINE__);
            return T{};
        }
        T value(std::move(queue.front()));
        queue.pop_front();
        return value;
    }
};
