// Shared helpers: list maxima, random bytes, deleting selected rows, font lookup, stay on
// top and revealing files, and the debug window's text forms and log file.
#include "TestMain.h"
#include "ui/Globals.h"
#include "ui/debug.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <stdexcept>
#include <sys/stat.h>

// Calls the helpers of Globals and the debug window directly and compares what comes back. Qt Test
// runs the private slots in order and feeds each row of a _data slot to the slot of the same name,
// where QFETCH reads the columns; QList<int> is declared a metatype because it is one of those
// columns. Effects outside the return value are read from real widgets, from the call list of
// TestSeams::desktop() and from files in temporary folders.
Q_DECLARE_METATYPE(QList<int>)

class tst_Globals : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and again before each data row, so no case
    // starts with the seams as another left them.
    void init() { TestSeams::reset(); }
    void maxMin();
    void rndStr();
    void deleteSelectedRows_data();
    void deleteSelectedRows();
    void fontAvailable();
    void nilAndMissingDoNothing();
    void debugConvert_data();
    void debugConvert();
    void debugPrintAndLog();
};

void tst_Globals::maxMin()
{
    const QList<double> v{3, 1, 2};
    QCOMPARE(Globals::Max(v), 3.0);
    QCOMPARE(Globals::Min(v), 1.0);
    // Finding the extremes must leave the caller's order alone: sorting the list's own data would
    // give 1, 2, 3 here.
    QCOMPARE(v, (QList<double>{3, 1, 2}));
    // A maximum that started from 0 instead of the first element would return 0 for this list.
    QCOMPARE(Globals::Max({-7}), -7.0);
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, Globals::Min({}));
}

void tst_Globals::rndStr()
{
    QCOMPARE(Globals::RndStr(5).size(), 5);
    QVERIFY(Globals::RndStr(0).isEmpty());
    QVERIFY(Globals::RndStr(-3).isEmpty());
    QVERIFY(Globals::RndStr(32) != Globals::RndStr(32));
}

void tst_Globals::deleteSelectedRows_data()
{
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<int>("selectedAfter");  // -1: none
    // Row numbers here count in the shortened list: with 2 and 4 gone, index 2 holds "3", which
    // moved up to where the first deleted row was.
    QTest::newRow("rows 2 and 4") << QList<int>{2, 4} << QStringList{"0", "1", "3", "5"} << 2;
    // Nothing moves up into place 5, so the selection falls back to the new last row, 4.
    QTest::newRow("last row") << QList<int>{5} << QStringList{"0", "1", "2", "3", "4"} << 4;
    QTest::newRow("nothing") << QList<int>{} << QStringList{"0", "1", "2", "3", "4", "5"} << -1;
    QTest::newRow("all") << QList<int>{0, 1, 2, 3, 4, 5} << QStringList{} << -1;
}

void tst_Globals::deleteSelectedRows()
{
    QFETCH(QList<int>, selected);
    QFETCH(QStringList, left);
    QFETCH(int, selectedAfter);
    QListWidget list;
    // In single selection each setSelected(true) would clear the one before, and the rows with
    // several numbers would test only the last.
    list.setSelectionMode(QAbstractItemView::MultiSelection);
    list.addItems({"0", "1", "2", "3", "4", "5"});
    for (int row : selected)
        list.item(row)->setSelected(true);
    Globals::DeleteSelectedRows(&list, true);
    QStringList rows;
    for (int i = 0; i < list.count(); ++i)
        rows << list.item(i)->text();
    QCOMPARE(rows, left);
    const QList<QListWidgetItem*> now = list.selectedItems();
    QCOMPARE(now.isEmpty() ? -1 : list.row(now.first()), selectedAfter);
}

void tst_Globals::fontAvailable()
{
    const QStringList families = QFontDatabase::families();
    QVERIFY(!families.isEmpty());
    // Taking whichever family comes first keeps this independent of the installed fonts; the upper
    // case shows that the lookup ignores case.
    QVERIFY(Globals::FontAvailable(families.first().toUpper()));
    QVERIFY(!Globals::FontAvailable(QStringLiteral("No Such Font 42")));
}

void tst_Globals::nilAndMissingDoNothing()
{
    Globals::TopMost(nullptr, true);
    Globals::Reveal(QStringLiteral("/no/such/file"));
    Globals::BringToFront(qint64(-12345));
    QVERIFY(TestSeams::desktop()->calls.isEmpty());
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("with blank.txt"));
    // The temporary QFile closes at the end of this statement and leaves an empty file, which is
    // enough for the path to exist.
    QFile(file).open(QIODevice::WriteOnly);
    Globals::Reveal(file);
    QCOMPARE(TestSeams::desktop()->calls, QStringList{QStringLiteral("reveal ") + file});
}

void tst_Globals::debugConvert_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("nil") << QVariant() << "Nil";
    QTest::newRow("integer") << QVariant(42) << "42";
    QTest::newRow("double") << QVariant(2.5) << "2.5";
    QTest::newRow("string") << QVariant(QStringLiteral("abc")) << "abc";
    QTest::newRow("boolean") << QVariant(true) << "True";
    QTest::newRow("colour") << QVariant(QColor(255, 128, 0)) << "255:128:0";
    QTest::newRow("object") << QVariant::fromValue<QObject*>(this) << "Object";
    // The stored type decides, not the value: an int gives its digits, while a qint64 of 5 gives
    // an empty text.
    QTest::newRow("64-bit integer") << QVariant(qint64(5)) << "";
    QTest::newRow("date") << QVariant(QDate(2026, 1, 1)) << "";
}

void tst_Globals::debugConvert()
{
    QFETCH(QVariant, value);
    QFETCH(QString, text);
    QCOMPARE(debug::Convert(value), text);
}

void tst_Globals::debugPrintAndLog()
{
    QTemporaryDir dir;
    const QString old = QDir::currentPath();
    QDir::setCurrent(dir.path());
    // An old log is left here on purpose, so that its absence after instance() proves a deletion.
    QFile stale(debug::logFile());
    stale.open(QIODevice::WriteOnly);
    stale.close();

    QPointer<debug> w = debug::instance();
    QVERIFY(!QFile::exists(debug::logFile()));  // deleted when the window opens
    QCOMPARE(debug::instance(), w.data());
    w->print(QString());
    w->print(1);
    w->log(QStringLiteral("logged"));
    // The null string prints as an empty line, not as "Nil", and log() writes to the window as
    // well as to the file.
    QCOMPARE(w->txtDebug()->toPlainText(), QStringLiteral("\n1\nlogged\n"));
    // The cursor stands behind the last character, position 10 for this text.
    QCOMPARE(w->txtDebug()->textCursor().position(), w->txtDebug()->toPlainText().size());
    QFile log(debug::logFile());
    QVERIFY(log.open(QIODevice::ReadOnly));
    QCOMPARE(log.readAll(), QByteArray("logged\n"));
    // A FIFO in its place is refused at once, never waited on for a reader.
    QVERIFY(QFile::remove(debug::logFile()));
    QCOMPARE(::mkfifo(QFile::encodeName(debug::logFile()).constData(), 0600), 0);
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, w->log(QStringLiteral("not waited for")));
    QVERIFY(QFile::remove(debug::logFile()));
    // The same window logs again once the path is free, so a refused write does not switch logging
    // off.
    w->log(QStringLiteral("logged again"));
    w->clear();
    QVERIFY(w->txtDebug()->toPlainText().isEmpty());
    // Clearing empties the window only; the log file stays.
    QVERIFY(QFile::exists(debug::logFile()));
    w->close();
    QTRY_VERIFY(w.isNull());
    // Done before dir goes out of scope and removes its folder, which would otherwise be the
    // process's working folder.
    QDir::setCurrent(old);
}

QUILLMAR_TEST_MAIN(tst_Globals)
#include "tst_globals.moc"
