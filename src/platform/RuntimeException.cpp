#include "platform/RuntimeException.h"

#include <QFileInfo>
#include <cstdlib>
#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <memory>

namespace {

constexpr int kMaxFrames = 64;

QString describeFrame(void* address)
{
    Dl_info info{};
    if (dladdr(address, &info) == 0)
        return QStringLiteral("0x%1").arg(quintptr(address), 0, 16);
    if (info.dli_sname) {
        int status = 0;
        std::unique_ptr<char, void (*)(void*)> readable(abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status),
                                                        std::free);
        return QString::fromLatin1(status == 0 && readable ? readable.get() : info.dli_sname);
    }
    const QString module = info.dli_fname ? QFileInfo(QString::fromLocal8Bit(info.dli_fname)).fileName() : QString();
    return QStringLiteral("%1+0x%2").arg(module).arg(quintptr(address) - quintptr(info.dli_fbase), 0, 16);
}

} // namespace

RuntimeException::RuntimeException(const QString& message)
    : std::runtime_error(message.toStdString()), m_stack(CaptureStack(1))
{
}

RuntimeException::RuntimeException(const char* message) : std::runtime_error(message), m_stack(CaptureStack(1)) {}

[[gnu::noinline]] QStringList RuntimeException::CaptureStack(int skip) noexcept
{
    try {
        void* frames[kMaxFrames];
        const int n = backtrace(frames, kMaxFrames);
        QStringList stack;
        // Frame 0 is this function.
        for (int i = 1 + std::max(skip, 0); i < n; ++i)
            stack << describeFrame(frames[i]);
        // Some compilers build a constructor in two steps (whole object, then base part), so
        // more than one of its frames can be on top: none of them is the thrower.
        while (!stack.isEmpty() && stack.first().startsWith(QLatin1String("RuntimeException::RuntimeException")))
            stack.removeFirst();
        return stack;
    } catch (...) {
        return {};
    }
}
