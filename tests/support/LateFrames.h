// LateFrames: a library that, preloaded into twm, makes it wait after it maps a client's
// window before its next request, the map of that window's frame, as a loaded machine makes
// it wait: the window is mapped but not viewable meanwhile, and the X server refuses to give
// it the focus. Built from its source with the system's C compiler as the test runs.
//
//   LateFrames late;
//   if (!late.build(300))
//       QSKIP(late.error().constData());
//   x.setManagerEnv(QStringLiteral("LD_PRELOAD"), late.library());
//   QVERIFY(x.startWindowManager(XvfbDisplay::Manager::Twm));
#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

class LateFrames {
public:
    // Builds the library with a wait of `ms`; false, with error(), when there is no C
    // compiler or it failed (no X11 headers).
    bool build(int ms);
    QString library() const { return m_dir.filePath(QStringLiteral("late-frames.so")); }
    QByteArray error() const { return m_error; }

private:
    QTemporaryDir m_dir;
    QByteArray m_error;
};
