// Scripted Dialogs for tests, fuzz targets and benchmarks: records what the
// IDE showed and answers with what was queued. A question nobody queued an
// answer for fails the test, or, for fuzzing and benchmarks, gets a fixed
// answer.
#pragma once

#include "core/dialogs.h"

#include <QStringList>
#include <QTest>
#include <deque>
#include <functional>

class FakeDialogs : public Dialogs {
public:
    struct Shown {
        QString kind;     // "ShowMessage", "MessageDlg", "MessageBox", "InputQuery", "FileDialog", "ErrorBox"
        QString text;     // the text, or the file dialog's initial folder
        QString caption;  // MessageBox caption, InputQuery caption, file dialog filter
        int flags = 0;    // MessageBox flags, or the FileDialogKind
    };

    // What a question without a queued answer gets.
    enum class Unscripted {
        Fail,     // a test failure: the IDE asked what the test did not expect
        Default,  // the answers below, for code that runs without a test around it
    };
    Unscripted unscripted = Unscripted::Fail;
    ModalResult defaultAnswer = ModalResult::Cancel;  // MessageDlg
    std::optional<QString> defaultFile;               // FileDialog
    // Hears everything shown, as it is shown.
    std::function<void(const Shown&)> onShown;

    std::vector<Shown> shown;
    std::deque<ModalResult> answers;                // MessageDlg
    ModalResult errorAnswer = ModalResult::Ok;      // ErrorBox
    std::deque<std::optional<QString>> files;       // FileDialog
    std::deque<std::optional<QString>> inputs;      // InputQuery: a value for OK, nothing for Cancel

    void ShowMessage(const QString& text) override { show({"ShowMessage", text, {}, 0}); }
    ModalResult MessageDlg(const QString& text, QuestionButtons buttons) override
    {
        show({"MessageDlg", text, {}, int(buttons)});
        return next(answers, defaultAnswer, "MessageDlg: " + text);
    }
    ModalResult MessageBox(const QString& text, const QString& caption, int flags) override
    {
        show({"MessageBox", text, caption, flags});
        return ModalResult::Ok;
    }
    bool InputQuery(const QString& caption, const QString& prompt, QString& value) override
    {
        show({"InputQuery", prompt, caption, 0});
        const std::optional<QString> v = next(inputs, std::optional<QString>(), "InputQuery: " + prompt);
        if (v)
            value = *v;
        return v.has_value();
    }
    std::optional<QString> FileDialog(const FileDialogRequest& request) override
    {
        show({"FileDialog", request.initialDir, request.filter, int(request.kind)});
        return next(files, defaultFile, "FileDialog");
    }
    ModalResult ErrorBox(const QString& text) override
    {
        show({"ErrorBox", text, {}, 0});
        return errorAnswer;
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
    void show(Shown s)
    {
        shown.push_back(s);
        if (onShown)
            onShown(shown.back());
    }

    template <class T>
    T next(std::deque<T>& queue, const T& fallback, const QString& what)
    {
        if (queue.empty()) {
            if (unscripted == Unscripted::Fail)
                QTest::qFail(qPrintable("unexpected dialog: " + what), __FILE__, __LINE__);
            return unscripted == Unscripted::Fail ? T{} : fallback;
        }
        T value(std::move(queue.front()));
        queue.pop_front();
        return value;
    }
};
