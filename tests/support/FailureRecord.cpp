#include "FailureRecord.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QWidget>
#include <QtEndian>
#include <map>

namespace FailureRecord {

namespace {

struct Entry {
    Source source;
    QString recordedFor;  // the row it last recorded
};

std::map<int, Entry>& sources()
{
    static std::map<int, Entry> all;
    return all;
}

QString& ownWindowsRecordedFor()
{
    static QString row;
    return row;
}

int& nextId()
{
    static int id = 0;
    return id;
}

QString& testName()
{
    static QString name;
    return name;
}

// A name safe as one path element.
QString fileName(QString text)
{
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9._-]+"));
    text.replace(unsafe, QStringLiteral("_"));
    return text.left(80);
}

QString currentRow()
{
    QString row = QString::fromUtf8(QTest::currentTestFunction());
    if (const char* tag = QTest::currentDataTag(); tag && *tag)
        row += QLatin1Char('-') + QString::fromUtf8(tag);
    return row;
}

QString recordFolder(const QString& row)
{
    QString root = qEnvironmentVariable("QUILLMAR_FAILURE_DIR");
    if (root.isEmpty())
        root = QDir::tempPath() + QStringLiteral("/quillmar-test-failures");
    return root + QLatin1Char('/') + fileName(testName().isEmpty() ? QStringLiteral("test") : testName()) + QLatin1Char('/')
           + fileName(row);
}

// What the sources (all, or the one) and the test's own windows show, each once a row.
void save(int only)
{
    if (!QTest::currentTestFunction() || !QTest::currentTestFailed())
        return;
    const QString row = currentRow();
    const QString folder = recordFolder(row);
    QStringList notes;
    bool made = false;
    const auto makeFolder = [&] {
        if (!made && !QDir().mkpath(folder)) {
            qWarning("failure record: %s not made", qPrintable(folder));
            return false;
        }
        made = true;
        return true;
    };
    // A source may end another's life (a reader's program): each is looked up as it comes.
    for (int id = 1; id <= nextId(); ++id) {
        const auto it = sources().find(id);
        if (it == sources().end() || (only && id != only) || it->second.recordedFor == row)
            continue;
        it->second.recordedFor = row;
        const Source source = it->second.source;
        if (!makeFolder())
            return;
        if (const QString note = source(folder); !note.isEmpty())
            notes << note;
    }
    if (!only && ownWindowsRecordedFor() != row && qobject_cast<QApplication*>(QCoreApplication::instance())) {
        ownWindowsRecordedFor() = row;
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible() || !makeFolder())
                continue;
            const QString file = folder + QStringLiteral("/window-%1-%2.png").arg(++n).arg(fileName(w->windowTitle()));
            if (!w->grab().save(file, "PNG"))
                notes << QStringLiteral("window \"%1\" not pictured").arg(w->windowTitle());
        }
    }
    if (made)
        qInfo("failure record in %s%s", qPrintable(folder),
              qPrintable(notes.isEmpty() ? QString() : QLatin1Char('\n') + notes.join(QLatin1Char('\n'))));
}

// The xwd dump of a whole screen (ZPixmap, a pixel in 4 bytes, or 3 at 24 bits a pixel, as
// Xvfb's 24-bit screens are) as an image; null when it is some other form.
QImage fromXwd(const QByteArray& dump, QString& error)
{
    constexpr int kHeaderFields = 25;
    if (dump.size() < kHeaderFields * 4) {
        error = QStringLiteral("xwd wrote %1 bytes").arg(dump.size());
        return {};
    }
    const auto field = [&](int i) { return qFromBigEndian<quint32>(dump.constData() + i * 4); };
    const quint32 headerSize = field(0), format = field(2), width = field(4), height = field(5), byteOrder = field(7),
                  bitsPerPixel = field(11), bytesPerLine = field(12), colours = field(19);
    constexpr quint32 kZPixmap = 2, kLimit = 16384;
    const qint64 start = qint64(headerSize) + qint64(colours) * 12;
    const quint32 pixelBytes = bitsPerPixel == 32 || (bitsPerPixel == 24 && bytesPerLine >= width * 4) ? 4
                               : bitsPerPixel == 24                                                    ? 3
                                                                                                      : 0;
    if (format != kZPixmap || pixelBytes == 0 || width == 0 || height == 0 || width > kLimit || height > kLimit
        || bytesPerLine < width * pixelBytes || start + qint64(bytesPerLine) * height > dump.size()) {
        QStringList header;
        for (int i = 0; i < kHeaderFields; ++i)
            header << QString::number(field(i));
        error = QStringLiteral("xwd dump of %1 bytes not read (header %2)").arg(dump.size()).arg(header.join(u' '));
        return {};
    }
    QImage image(int(width), int(height), QImage::Format_RGB32);
    // The pixel's bytes in the server's order: blue first (0: least significant first).
    const int blue = byteOrder == 0 ? 0 : int(pixelBytes) - 1, step = byteOrder == 0 ? 1 : -1;
    for (quint32 y = 0; y < height; ++y) {
        const uchar* in = reinterpret_cast<const uchar*>(dump.constData() + start + qint64(y) * bytesPerLine);
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(int(y)));
        for (quint32 x = 0; x < width; ++x, in += pixelBytes)
            out[x] = qRgb(in[blue + 2 * step], in[blue + step], in[blue]);
    }
    return image;
}

}  // namespace

Registration::Registration(Source source) : m_id(++nextId())
{
    sources().emplace(m_id, Entry{std::move(source), {}});
}

Registration::~Registration()
{
    save(m_id);  // a fixture that ends within the failed row (a local) records as it goes
    sources().erase(m_id);
}

void setTestName(const QString& name)
{
    testName() = name;
}

QString saveScreen(const QString& display, const QString& file)
{
    if (QStandardPaths::findExecutable(QStringLiteral("xwd")).isEmpty())
        return QStringLiteral("no picture of %1: xwd is missing (scripts/install-deps installs it)").arg(display);
    QProcess xwd;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    xwd.setProcessEnvironment(env);
    xwd.start(QStringLiteral("xwd"), {QStringLiteral("-root"), QStringLiteral("-silent")});
    // The dump is read as it comes (a screen's worth: a few MB), and a server that does not
    // answer ends the wait.
    if (!xwd.waitForFinished(30000))
        xwd.kill();
    const QByteArray dump = xwd.readAllStandardOutput();
    QString error;
    const QImage image = fromXwd(dump, error);
    if (image.isNull())
        return QStringLiteral("no picture of %1: %2").arg(display, error);
    return image.save(file, "PNG") ? QString() : QStringLiteral("no picture of %1: %2 not written").arg(display, file);
}

void saveIfFailed()
{
    save(0);
}

}  // namespace FailureRecord
