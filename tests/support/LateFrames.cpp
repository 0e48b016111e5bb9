/*
 * Writes a small C source into a temporary folder and compiles it into a shared library whose
 * XMapWindow takes the place of Xlib's when preloaded. The wrapper makes the real call first, then
 * flushes and sleeps if the window's id lies outside the caller's own range. build() stops at the
 * first step that fails and leaves the reason in m_error.
 */
#include "LateFrames.h"

#include "TestProgress.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

namespace {

// twm's own windows (its frames, title bars, menus) come from its own connection's range of
// ids; Xvfb gives each client 2^21 ids (its mask for 256 clients).
constexpr char kSource[] = R"(
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <unistd.h>

int XMapWindow(Display* display, Window window)
{
    static int (*real)(Display*, Window);
    if (!real)
        real = (int (*)(Display*, Window))dlsym(RTLD_NEXT, "XMapWindow");
    const int result = real(display, window);
    if ((XAllocID(display) >> 21) != (window >> 21)) {
        XFlush(display);
        usleep(LATE_FRAMES_MS * 1000);
    }
    return result;
}
)";

}  // namespace

bool LateFrames::build(int ms)
{
    const QString compiler = QStandardPaths::findExecutable(QStringLiteral("cc"));
    if (compiler.isEmpty()) {
        m_error = "no C compiler (cc) to build the library that delays twm's frames";
        return false;
    }
    const QString source = m_dir.filePath(QStringLiteral("late-frames.c"));
    QFile f(source);
    // sizeof counts the terminating zero, which is not written; a short write counts as a failure.
    if (!m_dir.isValid() || !f.open(QIODevice::WriteOnly) || f.write(kSource) != qint64(sizeof kSource - 1)) {
        m_error = "the library's source could not be written";
        return false;
    }
    // Closing flushes the buffered source to disk before the compiler reads it.
    f.close();
    QProcess cc;
    cc.setProcessChannelMode(QProcess::MergedChannels);
    // The wait is fixed at compile time: build(300) makes the wrapper sleep 300 * 1000
    // microseconds.
    cc.start(compiler, {QStringLiteral("-shared"), QStringLiteral("-fPIC"), QStringLiteral("-O1"),
                        QStringLiteral("-DLATE_FRAMES_MS=%1").arg(ms), QStringLiteral("-o"), library(), source});
    if (!cc.waitForStarted()
        || !waitOnChild(cc.processId(), QStringLiteral("the C compiler"), [&] { return cc.state() == QProcess::NotRunning; })) {
        cc.kill();
        cc.waitForFinished();
        m_error = "the C compiler did not run";
        return false;
    }
    if (cc.exitStatus() != QProcess::NormalExit || cc.exitCode() != 0 || !QFile::exists(library())) {
        m_error = "the library that delays twm's frames did not build: " + cc.readAll();
        return false;
    }
    return true;
}
