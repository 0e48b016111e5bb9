/*
 * Stands in for desktop tools by writing small shell scripts into a temporary folder and pointing
 * PATH at it. The scripts report back through two files beside that folder, opener-args and
 * mime-asked, which openerArguments() and askedTypes() read.
 */
#include "FakeDesktopTools.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

// The real sleep is looked up here, while PATH is still the machine's; after the constructor's
// body it could not be found.
FakeDesktopTools::FakeDesktopTools()
    : m_path(qgetenv("PATH")),
      m_sleep(QFile::encodeName(QStandardPaths::findExecutable(QStringLiteral("sleep"))))
{
    // Stays nullopt when unset, so the destructor can tell an unset variable from an empty one.
    if (qEnvironmentVariableIsSet("BROWSER"))
        m_browser = qgetenv("BROWSER");
    qunsetenv("BROWSER");
    QDir().mkpath(binPath());
    qputenv("PATH", QFile::encodeName(binPath()));
}

FakeDesktopTools::~FakeDesktopTools()
{
    qputenv("PATH", m_path);
    if (m_browser)
        qputenv("BROWSER", *m_browser);
    else
        qunsetenv("BROWSER");
}

QString FakeDesktopTools::binPath() const
{
    return m_dir.filePath(QStringLiteral("bin"));
}

void FakeDesktopTools::writeTool(const QString& name, const QByteArray& body)
{
    const QString path = QDir(binPath()).filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    // The shell is named by its full path, and a body can use only builtins, full paths or tools
    // in this folder.
    QByteArray script = "#!/bin/sh\n" + body + "\n";
    script.replace("$SLEEP", m_sleep);
    f.write(script);
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void FakeDesktopTools::setOpener(const QByteArray& body)
{
    const QByteArray args = QFile::encodeName(m_dir.filePath(QStringLiteral("opener-args")));
    // The arguments are written before the body runs, so they can be read even while it sleeps or
    // after it fails. Each run overwrites the last one's.
    writeTool(QStringLiteral("xdg-open"), "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + args + "'\n" + body);
}

void FakeDesktopTools::setHandler(const QByteArray& desktopFile)
{
    const QByteArray asked = QFile::encodeName(m_dir.filePath(QStringLiteral("mime-asked")));
    // In "xdg-mime query default text/html" the third argument is the type; it is appended, so
    // earlier questions stay.
    QByteArray body = "printf '%s\\n' \"$3\" >> '" + asked + "'\n";
    if (!desktopFile.isEmpty())
        body += "printf '%s\\n' '" + desktopFile + "'\n";
    writeTool(QStringLiteral("xdg-mime"), body);
}

void FakeDesktopTools::removeTool(const QString& name)
{
    QFile::remove(QDir(binPath()).filePath(name));
}

std::optional<QByteArray> FakeDesktopTools::openerArguments() const
{
    QFile f(m_dir.filePath(QStringLiteral("opener-args")));
    // The redirection creates the file even for a run without arguments, which therefore gives
    // empty bytes and not nullopt.
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return f.readAll();
}

QStringList FakeDesktopTools::askedTypes() const
{
    QFile f(m_dir.filePath(QStringLiteral("mime-asked")));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}
