// Time to the first window of X11 programs, run in turn (A B C A B C ...): from the start of
// the process to the X server mapping its first top-level window, and the CPU time of all its
// threads by then, read from /proc at that moment. The CPU figure holds on a loaded machine,
// where wall time does not. Each program is stopped once its window is mapped (SIGTERM, so it
// ends as after a quit and keeps its preferences). Prints every run, then the medians and
// the median of the ratios of each program to the last one, taken run by run.
//
//   xvfb-run -a bench_firstwindow -n 15 'build-bench/quillmar' 'cutecom'
//   xvfb-run -a bench_firstwindow -n 15 'old/quillmar' 'build-bench/quillmar' 'cutecom'
//
// A command is one string split at blanks; environment variables are inherited, so a caller
// that wants a private home sets HOME and XDG_* around the whole call (bench/startup_vs.sh).
#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct Run {
    double wallMs = -1;
    double cpuMs = -1;
};

using Clock = std::chrono::steady_clock;

std::vector<std::string> splitWords(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

// CPU time of every thread of the process, in nanoseconds from the scheduler's accounting
// (/proc/<pid>/task/<tid>/schedstat), finer than the clock ticks of /proc/<pid>/stat.
double cpuMsOf(pid_t pid)
{
    const std::string dir = "/proc/" + std::to_string(pid) + "/task";
    DIR* d = opendir(dir.c_str());
    if (!d)
        return -1;
    double ns = 0;
    while (dirent* e = readdir(d)) {
        if (e->d_name[0] == '.')
            continue;
        std::ifstream in(dir + "/" + e->d_name + "/schedstat");
        double onCpu = 0;
        if (in >> onCpu)
            ns += onCpu;
    }
    closedir(d);
    return ns / 1e6;
}

Run runOnce(xcb_connection_t* c, xcb_window_t root, const std::vector<std::string>& command, int timeoutMs)
{
    Run run;
    // Drop what earlier runs left in the queue.
    while (xcb_generic_event_t* e = xcb_poll_for_event(c))
        free(e);

    const auto start = Clock::now();
    const pid_t pid = fork();
    if (pid < 0)
        return run;
    if (pid == 0) {
        const int devnull = open("/dev/null", O_WRONLY);
        if (devnull >= 0) {
            dup2(devnull, 1);
            dup2(devnull, 2);
        }
        std::vector<char*> argv;
        for (const std::string& w : command)
            argv.push_back(const_cast<char*>(w.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }

    const int fd = xcb_get_file_descriptor(c);
    bool mapped = false;
    while (!mapped) {
        const double elapsed = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (elapsed > timeoutMs)
            break;
        pollfd p{fd, POLLIN, 0};
        poll(&p, 1, 20);
        while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
            if ((e->response_type & 0x7f) == XCB_MAP_NOTIFY) {
                auto* m = reinterpret_cast<xcb_map_notify_event_t*>(e);
                // Menus and tool tips are override-redirect; a top-level window is not.
                if (m->event == root && !m->override_redirect && !mapped) {
                    run.cpuMs = cpuMsOf(pid);
                    run.wallMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
                    mapped = true;
                }
            }
            free(e);
        }
        int status = 0;
        if (!mapped && waitpid(pid, &status, WNOHANG) == pid) {
            std::fprintf(stderr, "%s exited before showing a window\n", command[0].c_str());
            return Run{};
        }
    }
    // A polite end, so a program keeps its preferences for the next run as after a quit.
    kill(pid, SIGTERM);
    for (int i = 0; i < 500; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return run;
        usleep(10000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return run;
}

double median(std::vector<double> v)
{
    v.erase(std::remove_if(v.begin(), v.end(), [](double x) { return x < 0; }), v.end());
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

std::string loadAverage()
{
    std::ifstream in("/proc/loadavg");
    std::string a, b, c;
    in >> a >> b >> c;
    return a + " " + b + " " + c;
}

}  // namespace

int main(int argc, char** argv)
{
    int runs = 11;
    int timeoutMs = 20000;
    std::vector<std::string> commands;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "-n") && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--timeout") && i + 1 < argc)
            timeoutMs = std::max(1, std::atoi(argv[++i])) * 1000;
        else
            commands.push_back(argv[i]);
    }
    if (commands.empty() || commands.size() > 26) {
        std::fprintf(stderr, "usage: %s [-n RUNS] [--timeout S] 'COMMAND A' ['COMMAND B' ...]\n", argv[0]);
        return 2;
    }
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "no X display (run under xvfb-run -a)\n");
        return 2;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, screen->root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);

    std::vector<std::vector<std::string>> argvs;
    for (const std::string& command : commands)
        argvs.push_back(splitWords(command));

    std::printf("load average at start: %s\n", loadAverage().c_str());
    for (const auto& a : argvs)  // warm-up: files cached, preferences written
        runOnce(c, screen->root, a, timeoutMs);

    std::vector<std::vector<Run>> results(argvs.size());
    for (int r = 0; r < runs; ++r) {
        for (size_t k = 0; k < argvs.size(); ++k) {
            const Run run = runOnce(c, screen->root, argvs[k], timeoutMs);
            results[k].push_back(run);
            std::printf("run %2d  %c  wall %7.1f ms  cpu %7.1f ms\n", r + 1, char('A' + k), run.wallMs, run.cpuMs);
        }
    }
    std::printf("load average at end:   %s\n", loadAverage().c_str());
    for (size_t k = 0; k < argvs.size(); ++k) {
        std::vector<double> wall, cpu;
        for (const Run& run : results[k]) {
            wall.push_back(run.wallMs);
            cpu.push_back(run.cpuMs);
        }
        std::printf("%c %-30s median wall %7.1f ms  cpu %7.1f ms\n", char('A' + k), argvs[k].back().c_str(),
                    median(wall), median(cpu));
    }
    // Each program against the last one, run by run: both met the same load.
    const size_t last = argvs.size() - 1;
    for (size_t k = 0; k < last; ++k) {
        std::vector<double> wallRatio, cpuRatio;
        for (int r = 0; r < runs; ++r) {
            const Run& a = results[k][r];
            const Run& b = results[last][r];
            if (a.wallMs > 0 && b.wallMs > 0)
                wallRatio.push_back(a.wallMs / b.wallMs);
            if (a.cpuMs >= 0 && b.cpuMs > 0)
                cpuRatio.push_back(a.cpuMs / b.cpuMs);
        }
        std::printf("%c/%c median of pairwise ratios: wall %.2f  cpu %.2f\n", char('A' + k), char('A' + last),
                    median(wallRatio), median(cpuRatio));
    }
    xcb_disconnect(c);
    return 0;
}
