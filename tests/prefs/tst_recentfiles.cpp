// The recent-files list: no moves on re-adding, the cap of ten, the file format, loading
// that stops at the first missing file, and the Open Recent submenu.
#include "TestRegistry.h"
#include "prefs/RecentFiles.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// Exercises RecentFiles against real files in a temporary folder that init() replaces before each
// test. Helpers create documents there and write or read RecentFiles.ini as raw bytes, so the disk
// format is checked apart from the class's own reader and writer. Tests fill a list through Add()
// or Load(), then compare Items(), the bytes on disk or the actions in a QMenu. The newest entry
// comes first throughout, which fixes the expected order in lists, files and menus.
class tst_RecentFiles : public QObject {
    Q_OBJECT
private slots:
    void init();
    void addKeepsPositionAndCapsAtTen();
    void saveAndLoad_data();
    void saveAndLoad();
    void loadStopsAtFirstMissingFile();
    void longFileLoadsWhole();
    void menu();
    void clearAndDelete();

private:
    QString file(const QString& name, bool create = true);
    void writeList(const QByteArray& bytes);
    QByteArray listBytes() const;

    std::unique_ptr<QTemporaryDir> m_tmp;
    // Named by init() but not created there, so Save() has to make the folder itself unless
    // writeList() ran first.
    QString m_prefs;
};

void tst_RecentFiles::init()
{
    m_tmp = std::make_unique<QTemporaryDir>();
    m_prefs = m_tmp->filePath("Quillmar");
}

// Returns an absolute path below the temporary folder. With create false the parent folders are
// still made but the file is not, which gives loading a missing file to meet.
QString tst_RecentFiles::file(const QString& name, bool create)
{
    const QString path = m_tmp->filePath(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (create) {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
    }
    return path;
}

void tst_RecentFiles::writeList(const QByteArray& bytes)
{
    QDir().mkpath(m_prefs);
    QFile f(m_prefs + "/RecentFiles.ini");
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// The marker text keeps an absent file apart from an empty one; clearAndDelete() relies on that
// when it expects zero bytes.
QByteArray tst_RecentFiles::listBytes() const
{
    QFile f(m_prefs + "/RecentFiles.ini");
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void tst_RecentFiles::addKeepsPositionAndCapsAtTen()
{
    RecentFiles r(m_prefs);
    QVERIFY(!r.HasItems());
    const QString a = file("a.QuillmarSettings");
    const QString b = file("b.QuillmarSettings");
    r.Add(a);
    r.Add(b);
    // Had this second add moved the entry, a would come first; the expected order b, a shows it
    // stayed put.
    r.Add(a);
    r.Add(QString());
    QCOMPARE(r.Items(), QStringList({b, a}));
    // This path was never created on disk, yet it is counted: Add() does not require the file to
    // exist.
    r.Add(m_tmp->filePath("A.QuillmarSettings"));  // another file on this system
    QCOMPARE(r.Items().size(), 3);

    QStringList expected;
    for (int i = 0; i < 12; ++i) {
        const QString f = file(QString("n%1.stc").arg(i));
        r.Add(f);
        expected.prepend(f);
    }
    // Twelve adds give n11 down to n0; the first ten are n11 to n2, so n0, n1 and the three
    // earlier entries have dropped off the end.
    QCOMPARE(r.Items(), expected.mid(0, 10));
}

void tst_RecentFiles::saveAndLoad_data()
{
    QTest::addColumn<QByteArray>("separator");
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::newRow("LF") << QByteArray("\n") << QByteArray() << QByteArray();
    QTest::newRow("CR LF") << QByteArray("\r\n") << QByteArray() << QByteArray("\r\n");
    QTest::newRow("CR") << QByteArray("\r") << QByteArray() << QByteArray();
    QTest::newRow("blank lines around") << QByteArray("\n") << QByteArray("\n \n") << QByteArray("\n\n  ");
}

void tst_RecentFiles::saveAndLoad()
{
    QFETCH(QByteArray, separator);
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    const QString a = file("dir one/modem.QuillmarSettings");
    const QString b = file("lab/logger.stc");
    {
        RecentFiles r(m_prefs);
        // Added in reverse, because the last one added becomes the first line of the file.
        r.Add(b);
        r.Add(a);
        QVERIFY(r.Save());
    }
    QCOMPARE(listBytes(), (a + "\n" + b).toUtf8());  // folder made, no final line end
    writeList(before + a.toUtf8() + separator + b.toUtf8() + after);
    RecentFiles r(m_prefs);
    r.Load();
    QCOMPARE(r.Items(), QStringList({a, b}));
}

void tst_RecentFiles::loadStopsAtFirstMissingFile()
{
    const QString a = file("a.stc");
    const QString b = file("b.stc");
    const QString gone = file("gone.stc", false);
    // This file exists but follows the missing one, so its absence from the result tells stopping
    // apart from skipping.
    const QString d = file("d.stc");
    writeList((a + "\n" + b + "\n" + gone + "\n" + d).toUtf8());
    RecentFiles r(m_prefs);
    r.Load();
    QCOMPARE(r.Items(), QStringList({a, b}));
    QVERIFY(r.Save());
    // Saving after a shortened load writes just the two loaded entries, so the lines for gone and
    // d are lost from the file.
    QCOMPARE(listBytes(), (a + "\n" + b).toUtf8());

    // The same object is reused: it still holds a and b at the first pass, so Load() must drop old
    // entries even when the file yields none.
    for (const QByteArray& content : {QByteArray(), QByteArray("\n\n"), QByteArray("relative/path")}) {
        writeList(content);
        r.Load();
        QVERIFY(!r.HasItems());
    }
    QFile::remove(m_prefs + "/RecentFiles.ini");
    r.Load();
    QVERIFY(!r.HasItems());
}

void tst_RecentFiles::longFileLoadsWhole()
{
    QStringList names;
    for (int i = 0; i < 15; ++i)
        names << file(QString("f%1.stc").arg(i));
    writeList(names.join("\n").toUtf8());
    RecentFiles r(m_prefs);
    r.Load();
    // The cap is applied when adding, not when loading: 15 entries load, and the next Add() cuts
    // the list to 10 with the new file in front.
    QCOMPARE(r.Items().size(), 15);
    r.Add(file("new.stc"));
    QCOMPARE(r.Items().size(), 10);
    QCOMPARE(r.Items().first(), m_tmp->filePath("new.stc"));
}

void tst_RecentFiles::menu()
{
    QMenu sub;
    sub.addAction("stale");
    sub.setEnabled(false);
    RecentFiles r(m_prefs);
    r.GenerateMenu(&sub);
    QVERIFY(sub.actions().isEmpty());
    QVERIFY(!sub.isEnabled());  // an empty list leaves the enabled state alone

    const QString first = file("one/same.stc");
    const QString second = file("two/same.stc");
    // Qt reads a single ampersand in action text as a shortcut mark, so the menu text must double
    // it to show R&D.
    const QString amp = file("R&D.stc");
    r.Add(first);
    r.Add(second);
    r.Add(amp);
    r.GenerateMenu(&sub);
    r.GenerateMenu(&sub);  // rebuilt, not appended
    const QList<QAction*> items = sub.actions();
    // Three files, the separator and the clear action make five; appending on the second call
    // would have given ten.
    QCOMPARE(items.size(), 5);
    QVERIFY(sub.isEnabled());
    QStringList names, texts;
    for (QAction* a : items) {
        names << a->objectName();
        texts << a->text();
    }
    QCOMPARE(names, QStringList({"FileOpenRecentItem", "FileOpenRecentItem", "FileOpenRecentItem",
                                 "FileOpenRecentSeparator", "FileOpenRecentClear"}));
    QCOMPARE(texts.mid(0, 3), QStringList({"R&&D.stc", "same.stc", "same.stc"}));
    QVERIFY(items[3]->isSeparator());
    QCOMPARE(texts[4], QString("Clear List"));

    QSignalSpy chosen(&r, &RecentFiles::MenuItemSelected);
    // Index 2 is the file added first. Both entries read same.stc, so the full path in the signal
    // is what tells them apart.
    items[2]->trigger();
    items[1]->trigger();
    QCOMPARE(chosen.size(), 2);
    QCOMPARE(chosen[0][0].toString(), first);
    QCOMPARE(chosen[1][0].toString(), second);
    QVERIFY(r.OpenRecentItemAction(99));  // outside the list: nothing
    QCOMPARE(chosen.size(), 2);
}

void tst_RecentFiles::clearAndDelete()
{
    const QString a = file("a.stc");
    RecentFiles r(m_prefs);
    r.Add(a);
    QVERIFY(r.Save());
    QMenu sub;
    r.GenerateMenu(&sub);
    sub.actions().last()->trigger();  // "Clear List"
    QVERIFY(!r.HasItems());
    r.GenerateMenu(&sub);
    QVERIFY(sub.actions().isEmpty());
    QCOMPARE(listBytes(), a.toUtf8());  // the file changes only on Save
    QVERIFY(r.Save());
    // Saving an empty list truncates the file to zero bytes rather than removing it; removal is
    // left to Delete().
    QCOMPARE(listBytes(), QByteArray());

    r.Add(a);
    r.Delete();
    QVERIFY(!r.HasItems());
    QVERIFY(!QFile::exists(m_prefs + "/RecentFiles.ini"));
}

QUILLMAR_TEST_GUI_MAIN(tst_RecentFiles)
#include "tst_recentfiles.moc"
