/*
 * Builds the MIME package, desktop entry and scaled icons in memory, then stores them below one
 * data folder. writeFiles drives the work: every file goes through desktopWrite, which leaves
 * identical content alone and records real changes in one shared flag. A failure is remembered in
 * the result but does not stop the remaining files. refreshCaches is a separate step to run after
 * writeFiles, because the tools read the folders it fills.
 */
#include "system/DesktopRegistration.h"

#include "files/AtomicFile.h"
#include "files/BoundedFile.h"
#include "platform/CommandRunner.h"
#include "platform/Seams.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QStandardPaths>
#include <QXmlStreamWriter>

namespace {

constexpr int kDesktopToolTimeoutMs = 60000;
// An existing file above 4 MiB is read as empty, so it compares as different and is replaced.
constexpr qint64 kDesktopMaxExistingBytes = 4 * 1024 * 1024;

// The file's bytes when it is a regular file of a sane size; empty otherwise.
QByteArray desktopExisting(const QString& path)
{
    const BoundedRead r = readBoundedFile(path, kDesktopMaxExistingBytes);
    return r.ok() ? r.bytes : QByteArray();
}

// Writes when the content differs; false when writing failed.
bool desktopWrite(const QString& path, const QByteArray& bytes, bool* changed)
{
    // The existence check is needed because desktopExisting also returns empty bytes for a file it
    // could not read; without it, empty new content would match a missing file and never be
    // written.
    if (QFileInfo::exists(path) && desktopExisting(path) == bytes)
        return true;
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    if (!writeFileAtomically(path, bytes, false))
        return false;
    // The flag is only ever raised, never cleared, so one variable can collect the outcome of many
    // writes. The caller must set it to false beforehand.
    if (changed)
        *changed = true;
    return true;
}

QByteArray desktopPng(const QImage& source, int size)
{
    // The size is a bounding box, not the exact result: a 200x100 picture scaled for 48 becomes
    // 48x24, without padding.
    const QImage scaled = source.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    scaled.save(&buffer, "PNG");
    return bytes;
}

bool desktopWriteIcons(const QString& dataHome, const QString& source, const QString& context, const QString& name,
                       bool* changed)
{
    // A type or program without a picture counts as success, so a missing icon does not make
    // writeFiles report failure.
    if (source.isEmpty())
        return true;
    QImageReader reader(source);
    const QImage image = reader.read();
    if (image.isNull())
        return true;  // no picture, no icon: the type is still known
    bool ok = true;
    for (int size : DesktopRegistration::iconSizes()) {
        const QString path = QStringLiteral("%1/icons/hicolor/%2x%2/%3/%4.png").arg(dataHome).arg(size).arg(context, name);
        // The write stands left of && so that it still runs after an earlier size has failed; with
        // the operands swapped, the first failure would skip all later sizes.
        ok = desktopWrite(path, desktopPng(image, size), changed) && ok;
    }
    return ok;
}

// A value of the desktop entry format: the escapes of its string type.
QString desktopValue(const QString& text)
{
    QString out;
    for (const QChar c : text) {
        switch (c.unicode()) {
        // Backslashes must be doubled too: otherwise a name containing a backslash followed by "n"
        // would be read back as a line end.
        case '\\': out += QStringLiteral("\\\\"); break;
        case '\n': out += QStringLiteral("\\n"); break;
        case '\t': out += QStringLiteral("\\t"); break;
        case '\r': out += QStringLiteral("\\r"); break;
        default: out += c;
        }
    }
    return out;
}

} // namespace

QString DesktopDocumentType::iconName() const
{
    // replace() edits in place, so it works on a copy and mimeType keeps its slash.
    QString name = mimeType;
    return name.replace(QLatin1Char('/'), QLatin1Char('-'));
}

namespace DesktopRegistration {

QList<int> iconSizes()
{
    return {16, 24, 32, 48, 64, 128, 192};
}

QString dataHome()
{
    const QString env = qEnvironmentVariable("XDG_DATA_HOME");
    // A relative value is ignored, since it would depend on the folder the program was started in.
    // cleanPath also removes a trailing slash, so the paths joined to it later have no double one.
    if (!env.isEmpty() && QDir::isAbsolutePath(env))
        return QDir::cleanPath(env);
    return QDir::homePath() + QStringLiteral("/.local/share");
}

QByteArray mimePackage(const QList<DesktopDocumentType>& types)
{
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    // Declared before the root element is started, so the namespace lands on mime-info and covers
    // everything inside it.
    xml.writeDefaultNamespace(QStringLiteral("http://www.freedesktop.org/standards/shared-mime-info"));
    xml.writeStartElement(QStringLiteral("mime-info"));
    for (const DesktopDocumentType& t : types) {
        xml.writeStartElement(QStringLiteral("mime-type"));
        xml.writeAttribute(QStringLiteral("type"), t.mimeType);
        xml.writeTextElement(QStringLiteral("comment"), t.comment);
        // Attributes written after writeEmptyElement belong to that empty element, so each
        // writeAttribute must directly follow its own element.
        xml.writeEmptyElement(QStringLiteral("sub-class-of"));
        xml.writeAttribute(QStringLiteral("type"), QStringLiteral("text/plain"));
        xml.writeEmptyElement(QStringLiteral("icon"));
        xml.writeAttribute(QStringLiteral("name"), t.iconName());
        for (const QString& p : t.patterns) {
            xml.writeEmptyElement(QStringLiteral("glob"));
            xml.writeAttribute(QStringLiteral("pattern"), p);
            // 50 is the weight the format assumes when none is given, so leaving it out means the
            // same.
            if (t.weight != 50)
                xml.writeAttribute(QStringLiteral("weight"), QString::number(t.weight));
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    return out;
}

QString execArgument(const QString& path)
{
    QString quoted = QStringLiteral("\"");
    // Two layers of escaping are applied. For /opt/a$b this loop yields "/opt/a\$b", and the last
    // step doubles the backslash to give "/opt/a\\$b". A backslash in the path itself therefore
    // ends up as four. A percent sign is doubled so that it is not taken for a field code.
    for (const QChar c : path) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    quoted += u'"';
    quoted.replace(QLatin1Char('%'), QStringLiteral("%%"));
    // The value rules apply before the quoting rules: their backslashes double.
    return quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
}

QByteArray desktopEntry(const DesktopProgram& program, const QList<DesktopDocumentType>& types)
{
    // execArgument passes control characters through unchanged, so a line end in the path would
    // start a new line in the entry. The empty result tells writeFiles to skip the entry.
    for (const QChar c : program.executable)
        if (c.category() == QChar::Other_Control)
            return {};
    QStringList mimeTypes;
    for (const DesktopDocumentType& t : types)
        mimeTypes << t.mimeType;
    QString text;
    text += QStringLiteral("[Desktop Entry]\n");
    text += QStringLiteral("Type=Application\n");
    text += QStringLiteral("Version=1.0\n");
    text += QStringLiteral("Name=") + desktopValue(program.name) + u'\n';
    if (!program.genericName.isEmpty())
        text += QStringLiteral("GenericName=") + desktopValue(program.genericName) + u'\n';
    if (!program.comment.isEmpty())
        text += QStringLiteral("Comment=") + desktopValue(program.comment) + u'\n';
    text += QStringLiteral("Icon=") + desktopValue(program.desktopId) + u'\n';
    // %F is appended after the escaping, because execArgument would turn it into a literal %%F.
    text += QStringLiteral("Exec=") + execArgument(program.executable) + QStringLiteral(" %F\n");
    text += QStringLiteral("Terminal=false\n");
    text += QStringLiteral("Categories=Utility;\n");
    text += QStringLiteral("MimeType=") + mimeTypes.join(u';') + QStringLiteral(";\n");
    return text.toUtf8();
}

bool writeFiles(const QString& dataHome, const DesktopProgram& program, const QList<DesktopDocumentType>& types,
                bool* changed)
{
    // A relative folder is refused before anything is written, as it would resolve against the
    // current directory.
    if (dataHome.isEmpty() || !QDir::isAbsolutePath(dataHome))
        return false;
    bool ok = desktopWrite(QStringLiteral("%1/mime/packages/%2.xml").arg(dataHome, program.desktopId), mimePackage(types),
                           changed);
    const QByteArray entry = desktopEntry(program, types);
    // Without an entry, an entry file from an earlier run stays as it is; the package and icons
    // are still written.
    if (entry.isEmpty())
        ok = false;
    else
        ok = desktopWrite(QStringLiteral("%1/applications/%2.desktop").arg(dataHome, program.desktopId), entry, changed) && ok;
    ok = desktopWriteIcons(dataHome, program.iconSource, QStringLiteral("apps"), program.desktopId, changed) && ok;
    // The icon file must carry the name that mimePackage puts in the type's icon element; both
    // take it from iconName().
    for (const DesktopDocumentType& t : types)
        ok = desktopWriteIcons(dataHome, t.iconSource, QStringLiteral("mimetypes"), t.iconName(), changed) && ok;
    return ok;
}

// The folder is taken by value because the coroutine uses it again after its first suspension,
// when a caller's temporary could be gone.
QCoro::Task<> refreshCaches(QString dataHome)
{
    const QStringList mimeArguments{dataHome + QStringLiteral("/mime")};
    // The second tool starts only after the first has finished. Neither outcome is looked at, so a
    // failure does not reach the caller.
    co_await seams().commandRunner().run(QStringLiteral("update-mime-database"), mimeArguments, kDesktopToolTimeoutMs);
    const QStringList desktopArguments{QStringLiteral("-q"), dataHome + QStringLiteral("/applications")};
    co_await seams().commandRunner().run(QStringLiteral("update-desktop-database"), desktopArguments, kDesktopToolTimeoutMs);
}

} // namespace DesktopRegistration
