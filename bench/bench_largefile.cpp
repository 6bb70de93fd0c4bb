// A very large source in the IDE's window: open, jump to the end, one find
// step near the end, save. For each, the time it takes and the longest
// stretch in which the window could not paint or take events (measured by a
// 5 ms timer that notes the largest gap between its ticks).
//
// Then Cancel in the progress dialog of an open and of a save, pressed at a
// few moments of the work. The click comes from another thread as the
// window system's would, posted to the Cancel button; the figures are how
// long it waited until the dialog heard it, and until the command had
// ended and the window was the user's again.
//   bench_largefile [MB]     (default 200)
#include "benchutil.h"

#include "editor/sourceeditor.h"
#include "app/progressdialog.h"
#include "app/tt_mainform.h"
#include "document/document.h"
#include "search/finddialog.h"
#include "search/searchcontroller.h"
#include "toolchain/platformshell.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <thread>

namespace {

// One press of Cancel, `after` ms into `work`, by a thread of its own that
// posts a click to the Cancel button once the dialog shows.
struct CancelTrial {
    QElapsedTimer clock;
    // Made on the window's thread (a mouse event needs its pointing device).
    std::unique_ptr<QMouseEvent> press;
    std::unique_ptr<QMouseEvent> release;
    std::atomic<QPushButton*> button{nullptr};
    std::atomic<qint64> postedAt{-1};
    qint64 heardAt = -1;
    qint64 endedAt = -1;

    template <class F>
    void run(const char* what, qint64 mb, qint64 after, F work)
    {
        QTimer finder;  // on the window's thread, between its events
        finder.setInterval(1);
        QObject::connect(&finder, &QTimer::timeout, [this] {
            if (button.load())
                return;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == QLatin1String(ProgressDialog::DialogObjectName) && w->isVisible()) {
                    auto* dialog = static_cast<QProgressDialog*>(w);
                    QObject::connect(dialog, &QProgressDialog::canceled, [this] { heardAt = clock.elapsed(); });
                    auto* cancel = dialog->findChild<QPushButton*>();
                    const QPointF centre(cancel->width() / 2.0, cancel->height() / 2.0);
                    press = std::make_unique<QMouseEvent>(QEvent::MouseButtonPress, centre, centre, Qt::LeftButton,
                                                          Qt::LeftButton, Qt::NoModifier);
                    release = std::make_unique<QMouseEvent>(QEvent::MouseButtonRelease, centre, centre,
                                                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
                    button = cancel;
                }
        });
        std::atomic<bool> over{false};
        clock.start();
        std::thread presser([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(after));
            QPushButton* target = nullptr;
            while (!over && !(target = button.load()))
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (!target)
                return;
            postedAt = clock.elapsed();
            QCoreApplication::postEvent(target, press.release());
            QCoreApplication::postEvent(target, release.release());
        });
        finder.start();
        work();
        endedAt = clock.elapsed();
        over = true;
        presser.join();
        QCoreApplication::processEvents();  // a click posted after the end goes nowhere
        if (postedAt < 0 || heardAt < 0)
            std::printf("%-28s %4lld MB  pressed at %5lld ms: the work ended first (%lld ms)\n", what, mb, after,
                        endedAt);
        else
            std::printf("%-28s %4lld MB  pressed at %5lld ms  heard in %4lld ms  window back in %5lld ms\n", what,
                        mb, qint64(postedAt), heardAt - postedAt, endedAt - postedAt);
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

    bench::StallMeter meter;
    meter.measure("open to first paint", mb, [&] {
        form.document().Open();
        editor.viewport()->repaint();
    });
    std::printf("peak memory after the open %.0f MB\n", bench::peakMB());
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
    // The moments to press Cancel come from one more of each, untimed
    // above: the first open reads a file not yet in the disk cache, and the
    // first save also styles what the jump left for idle time.
    QElapsedTimer openTime;
    openTime.start();
    form.document().Open();
    const qint64 openMs = openTime.elapsed();
    QElapsedTimer saveTime;
    saveTime.start();
    form.document().DoSaveFile();
    const qint64 saveMs = saveTime.elapsed();

    // Through the window's own command handling, as a menu click would.
    for (const double at : {0.0, 0.05, 0.25, 0.5})
        CancelTrial().run("cancel open", mb, qint64(at * openMs), [&] { form.guarded([&] { form.document().Open(); }); });
    for (const double at : {0.0, 0.3, 0.7})
        CancelTrial().run("cancel save", mb, qint64(at * saveMs),
                          [&] { form.guarded([&] { form.document().DoSaveFile(); }); });
    return 0;
}
