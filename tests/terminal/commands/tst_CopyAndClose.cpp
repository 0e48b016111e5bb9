// Copy from the hex and plain views, the views' context menus, and the close rules that
// skip the questions (skip-save preference, dialogs suppressed) or end a capture.
#include "TestMain.h"

#include "controls/NewEditField.h"
#include "prefs/AppPrefs.h"
#include "terminal/receive/CircularStringBuffer.h"
#include "terminal/window/winTerm.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QTemporaryDir>
#include <QTextCursor>

namespace {

QString menuLines(QMenu& m)
{
    QStringList lines;
    for (QAction* a : m.actions())
        lines << (a->isSeparator() ? QStringLiteral("-") : (a->isEnabled() ? QString() : QStringLiteral("(off) ")) + a->text());
    return lines.join(QLatin1Char('|'));
}

}  // namespace

class tst_CopyAndClose : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void hexCopy_data();
    void hexCopy();
    void plainCopyAndMenus();
    void skipSaveAndSuppressedDialogs();
    void closingEndsACapture();

private:
    QPointer<winTerm> m_w;
};

void tst_CopyAndClose::init()
{
    TestSeams::reset();
    m_w = new winTerm;
    m_w->RXBuffer->append(QByteArray("\x41\x0D\x7E" "abcdef", 9));
}

void tst_CopyAndClose::cleanup()
{
    delete m_w;
    AppPrefs* app = AppPrefs::current();
    app->Pref_SkipSave = app->Pref_AutoSave = app->SuppressDialogs = false;
    QVERIFY(TestSeams::prompter()->unexpected().isEmpty());
}

void tst_CopyAndClose::hexCopy_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<QString>("clipboard");
    QTest::newRow("no selection keeps the clipboard") << -1 << -1 << "kept";
    QTest::newRow("anchor only") << 2 << -1 << "7E";
    QTest::newRow("forward") << 0 << 1 << "41 0D";
    QTest::newRow("backward") << 1 << 0 << "41 0D";
    QTest::newRow("past the end") << 7 << 20 << "65 66";
    QTest::newRow("beyond the data") << 30 << 40 << "";
}

void tst_CopyAndClose::hexCopy()
{
    QFETCH(int, first);
    QFETCH(int, last);
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    m_w->SwitchViewerMode(1);
    m_w->HexCharClicked = {first, last};
    m_w->UpdateMenuBar();
    QCOMPARE(m_w->EditCopy()->isEnabled(), first >= 0);
    m_w->DoCopy();
    QTEST(QGuiApplication::clipboard()->text(), "clipboard");

    QMenu menu;
    QVERIFY(m_w->HexViewConstructContextMenu(m_w->listData(), &menu));
    const QString off = first >= 0 ? QString() : QStringLiteral("(off) ");
    QCOMPARE(menuLines(menu), off + "Copy (Hex)|(off) Paste|-|" + off
                                  + "Save Selection (Hex)...|Save Receive Buffer Contents (Hex)...|-|Font Settings...");
}

void tst_CopyAndClose::plainCopyAndMenus()
{
    winTerm* w = m_w;
    w->txtData->setPlainText(QStringLiteral("hello world"));
    QMenu none;
    w->PlainTextConstructContextMenu(w->txtData, &none);
    QCOMPARE(menuLines(none), QStringLiteral("(off) Copy|(off) Paste|-|(off) Save Selection...|Save Receive Buffer "
                                             "Contents...|-|Font Settings..."));
    w->DoCopy();  // nothing selected: the empty text
    QCOMPARE(QGuiApplication::clipboard()->text(), QString());

    QTextCursor c(w->txtData->document());
    c.setPosition(6);
    c.setPosition(11, QTextCursor::KeepAnchor);
    w->txtData->setTextCursor(c);
    QMenu selected;
    w->PlainTextConstructContextMenu(w->txtData, &selected);
    QVERIFY(selected.actions().at(0)->isEnabled());
    w->PlainTextContextMenuAction(w->txtData, selected.actions().at(0));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("world"));

    w->RXBuffer->clear();
    QMenu empty;
    w->PlainTextConstructContextMenu(w->txtData, &empty);
    QVERIFY(!empty.actions().at(4)->isEnabled());
}

void tst_CopyAndClose::skipSaveAndSuppressedDialogs()
{
    AppPrefs* app = AppPrefs::current();
    QTemporaryDir dir;
    const QString file = dir.filePath("w.QuillmarSettings");
    m_w->Document = file;
    m_w->settings().LocalEcho = !m_w->settings().LocalEcho;
    m_w->Changed(true);

    app->Pref_SkipSave = true;  // no question; with auto-save, written to its file
    app->Pref_AutoSave = true;
    QVERIFY(!m_w->Event_CancelClose(false));
    QVERIFY(QFileInfo::exists(file));
    QVERIFY(TestSeams::prompter()->messages().isEmpty());

    QFile::remove(file);
    app->Pref_AutoSave = false;  // without it, nothing is written
    QVERIFY(!m_w->Event_CancelClose(false));
    QVERIFY(!QFileInfo::exists(file));

    app->Pref_SkipSave = false;  // dialogs suppressed: neither question
    app->SuppressDialogs = true;
    m_w->PortOpen = true;
    m_w->Changed(true);
    QVERIFY(!m_w->Event_CancelClose(true));
    QVERIFY(!m_w->PortOpen);
    QVERIFY(TestSeams::prompter()->messages().isEmpty());
}

void tst_CopyAndClose::closingEndsACapture()
{
    QTemporaryDir dir;
    m_w->CaptureFile = dir.filePath("capture.txt");
    m_w->CaptureStream = std::make_unique<QFile>(m_w->CaptureFile);
    QVERIFY(m_w->CaptureStream->open(QIODevice::WriteOnly));
    m_w->CaptureEnabled = true;
    m_w->Changed(false);
    QVERIFY(m_w->close());
    QVERIFY(!m_w->CaptureStream || !m_w->CaptureStream->isOpen());
}

QUILLMAR_TEST_MAIN(tst_CopyAndClose)
#include "tst_CopyAndClose.moc"
