// zorvik-keeper: runs one program for the IDE and, when it ends or is
// ended, ends everything it started, however that detached itself (a child
// of its own session, a process in the background): on Linux the keeper is
// a child subreaper, so that whatever the program leaves without a parent
// becomes the keeper's child, and the keeper ends its children until none
// is left. The IDE runs it in place of the program, over the same pipes.
//
//   zorvik-keeper REPORT -- PROGRAM [ARGUMENT ...]
//
// REPORT is a file the IDE made for it (opened, never made, no link
// followed). Into it go the lines
//   program PID      once the program has been started
//   failed ERRNO     when it could not be started
//   left             when the program ended by itself and the keeper then
//                    ended something it had left running
// The keeper ends as the program did: its exit status, or its signal.
// SIGTERM (the IDE's Stop) and the IDE's end (the parent-death signal) end
// the program and all it started; SIGINT is passed on to the program.
//
// No Qt: it starts before every run, and does little.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <initializer_list>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#ifdef __linux__
#include <sys/prctl.h>
#endif

namespace {

int reportFd = -1;

void report(const char* line)
{
    if (reportFd < 0)
        return;
    const size_t length = std::strlen(line);
    while (::write(reportFd, line, length) < 0 && errno == EINTR) {
    }
}

// The keeper's children by /proc, each with a kill: a child that leads a
// group (a session of its own) takes its group with it. True when one was
// still running (not just waiting to be reaped).
bool killChildren()
{
    bool any = false;
#ifdef __linux__
    const pid_t self = ::getpid();
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return false;
    while (dirent* entry = ::readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        if (pid <= 0 || *end != '\0')
            continue;
        char path[64];
        std::snprintf(path, sizeof path, "/proc/%ld/stat", pid);
        const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        char stat[512];
        const ssize_t n = ::read(fd, stat, sizeof stat - 1);
        ::close(fd);
        if (n <= 0)
            continue;
        stat[n] = '\0';
        // The name in parentheses may hold anything: the fields after
        // the last ')' are the state, the parent and the group.
        const char* close = std::strrchr(stat, ')');
        char state = 0;
        long parent = 0, group = 0;
        if (!close || std::sscanf(close + 1, " %c %ld %ld", &state, &parent, &group) != 3 || parent != self
            || state == 'Z')
            continue;
        any = true;
        ::kill(pid_t(pid), SIGKILL);
        if (group == pid)
            ::kill(-pid_t(pid), SIGKILL);
    }
    ::closedir(proc);
#endif
    return any;
}

[[noreturn]] void endAs(int status)
{
    if (WIFEXITED(status))
        ::_exit(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) {
        const int signal = WTERMSIG(status);
        const rlimit none {0, 0};
        ::setrlimit(RLIMIT_CORE, &none);
        ::signal(signal, SIG_DFL);
        sigset_t all;
        sigfillset(&all);
        sigprocmask(SIG_UNBLOCK, &all, nullptr);
        ::raise(signal);
        ::_exit(128 + signal);
    }
    ::_exit(1);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4 || std::strcmp(argv[2], "--") != 0) {
        std::fprintf(stderr, "usage: %s REPORT -- PROGRAM [ARGUMENT ...]\n", argv[0]);
        return 2;
    }
    reportFd = ::open(argv[1], O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
    const pid_t ide = ::getppid();
#ifdef __linux__
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
#endif
    sigset_t handled;
    sigemptyset(&handled);
    for (const int s : {SIGCHLD, SIGTERM, SIGINT, SIGHUP, SIGQUIT})
        sigaddset(&handled, s);
    sigset_t before;
    sigprocmask(SIG_BLOCK, &handled, &before);
    // Gone already, before the parent-death signal was set: nothing to run for.
    if (::getppid() != ide)
        return 1;

    const pid_t program = ::fork();
    if (program < 0) {
        char line[32];
        std::snprintf(line, sizeof line, "failed %d\n", errno);
        report(line);
        return 127;
    }
    if (program == 0) {
        // A group of its own: what it starts is ended with the group, and
        // a signal to the group never reaches the keeper.
        ::setpgid(0, 0);
        sigprocmask(SIG_SETMASK, &before, nullptr);
        ::execvp(argv[3], argv + 3);
        char line[32];
        std::snprintf(line, sizeof line, "failed %d\n", errno);
        report(line);
        ::_exit(127);
    }
    ::setpgid(program, program);
    {
        char line[32];
        std::snprintf(line, sizeof line, "program %d\n", int(program));
        report(line);
    }
    // The pipes are the program's: the keeper holds none of them open.
    const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null >= 0) {
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(null, 2);
        if (null > 2)
            ::close(null);
    }

    int status = 0;
    bool programEnded = false;
    bool ending = false;     // ending all that is left
    bool stopped = false;    // ended from outside, not by the program's own end
    bool leftSomething = false;
    int rounds = 0;
    const auto finish = [&] {
        if (leftSomething)
            report("left\n");
        endAs(status);
    };
    // Every child that has ended, reaped; false once the keeper has none.
    const auto reap = [&] {
        for (;;) {
            int childStatus = 0;
            const pid_t reaped = ::waitpid(-1, &childStatus, WNOHANG);
            if (reaped < 0 && errno == EINTR)
                continue;
            if (reaped < 0)
                return errno != ECHILD;
            if (reaped == 0)
                return true;
            if (reaped == program) {
                status = childStatus;
                programEnded = true;
                ending = true;
            }
        }
    };
    for (;;) {
        reap();
        siginfo_t info {};
        int signal = 0;
        if (ending) {
            // The program's group, then the keeper's children, over and over:
            // what a killed process leaves becomes the keeper's child too.
            const bool inGroup = ::kill(-program, SIGKILL) == 0;
            const bool running = killChildren();
            if ((inGroup || running) && programEnded && !stopped)
                leftSomething = true;
            const bool children = reap();
            // What a kill cannot end (a process stuck in the kernel) is left
            // to the system; the keeper does not wait for it forever.
            if ((!children && programEnded) || ++rounds > 500)
                finish();
            const timespec wait {0, 10 * 1000 * 1000};
            signal = sigtimedwait(&handled, &info, &wait);
        } else {
            signal = sigwaitinfo(&handled, &info);
        }
        if (signal == SIGINT) {
            ::kill(program, SIGINT);
        } else if (signal == SIGTERM || signal == SIGHUP || signal == SIGQUIT) {
            if (!programEnded)
                stopped = true;
            ending = true;
        }
    }
}
