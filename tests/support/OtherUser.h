// Running a client as another account: the tests that check a server refuses other users
// start their python3 client through setpriv as "nobody" (uid 65534). Only root can do so;
// elsewhere such a test skips, and `make test` lists the skip after the summary.
//
//   SKIP_UNLESS_OTHER_USER();
//   client.start(OtherUser::program(), OtherUser::pythonArguments(script, {port}));
#pragma once

#include <QFileInfo>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <unistd.h>

namespace OtherUser {

constexpr uint kUid = 65534;
constexpr const char* kSkipReason = "needs root: runs a client as another account (nobody)";

// A python3 the other account may run: the system's, not one under root's home.
inline QString python()
{
    for (const char* path : {"/usr/bin/python3", "/usr/local/bin/python3", "/bin/python3"})
        if (QFileInfo(QString::fromLatin1(path)).isExecutable())
            return QString::fromLatin1(path);
    return {};
}

inline bool available()
{
    return ::geteuid() == 0 && !QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty() && !python().isEmpty();
}

inline QString program()
{
    return QStringLiteral("setpriv");
}

inline QStringList pythonArguments(const QString& script, const QStringList& arguments = {})
{
    return QStringList{QStringLiteral("--reuid=%1").arg(kUid), QStringLiteral("--regid=%1").arg(kUid),
                       QStringLiteral("--clear-groups"), python(), QStringLiteral("-u"), QStringLiteral("-c"), script}
        + arguments;
}

} // namespace OtherUser

// Skips the calling test function where no other account can be used.
#define SKIP_UNLESS_OTHER_USER()                   \
    do {                                           \
        if (!OtherUser::available())               \
            QSKIP(OtherUser::kSkipReason);         \
    } while (false)
