// A very large source in the IDE's window: open, jump to the end, one find
// step near the end, save. For each, the time it takes and the longest
// stretch in which the window could not paint or take events (measured by a
// 5 ms timer that notes the largest gap between its ticks).
//   bench_largefile [MB]     (default 200)
#include "benchutil.h"

#include "editor/sourceeditor.h"
#include "app/tt_mainform.h"
#include "document/document.h"
#include "search/finddialog.h"
#include "search/searchcontroller.h"
#include "toolchain/platformshell.h"

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// The longest gap between two ticks of a fast timer while `work` runs.
struct StallMeter {
    QTimer timer;
    QElapsedTimer sinceTick;
    qint64 longest = 0;
    StallMeter()
    {
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            longest = qMax(longest, sinceTick.restart());
        });
    }
    template <class F>
    void measure(const char* what, qint64 mb, F work)
    {
        longest = 0;
        QElapsedTimer t;
        t.start();
        sinceTick.start();
        timer.start();
        work();
        QCoreApplication::processEvents();  // the tick after the work
        longest = qMax(longest, sinceTick.elapsed());
        timer.stop();
        std::printf("%-28s %4lld MB  %8.1f ms  longest stall %6lld ms\n", what, mb, t.nsecsElapsed() / 1e6, longest);
        std::fflush(stdout);
    }
};

}  // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const qint64 mb = argc > 1 ? QByteArray(argv[1]).toLongLong() : 200;
    QTemporaryDir dir;
    const QString path = dir.filePath("large.a68");
    bench::writeFile(path, bench::algolText(mb << 20, "needle"));

    FakeDialogs dialogs;
    bench::answerAtOnce(dialogs);
    dialogs.defaultFile = path;
    const std::unique_ptr<Shell> shell = makePlatformShell();
    TTMainForm form(dialogs, *shell);
    form.show();
    QCoreApplication::processEvents();
    SourceEditor& editor = *form.editWin();

    StallMeter meter;
    meter.measure("open to first paint", mb, [&] {
        form.document().Open();
        editor.viewport()->repaint();
    });
    meter.measure("jump to the end and paint", mb, [&] {
        editor.SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
        editor.viewport()->repaint();
    });
    meter.measure("find step near the end", mb, [&] {
        form.search().findDialog().findEdit()->setText("needle");
        form.search().findMenuItemClick();
        form.search().FindDialog1Find();
    });
    meter.measure("save", mb, [&] { form.document().DoSaveFile(); });
    std::printf("peak memory %.0f MB\n", bench::peakMB());
    return 0;
}
