// The help window by keys, on the program's own X server under twm with a screen reader
// listening over AT-SPI. On every help page, each Tab reaches the page's next link, told to
// the reader (the caret and the selection move onto it) with the link's whole text selected;
// Return on each link of the start page follows it; Escape closes the window, which opens
// anew for each page.
#include "FailureRecord.h"
#include "AtspiReader.h"
#include "ScreenReaderDesktop.h"
#include "TempPrefs.h"
#include "TestRegistry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>
#include <QTextDocumentFragment>

namespace {

// The sources' help pages, named by the build folder's CMake cache.
QDir helpSources()
{
    const QString binary = qEnvironmentVariable("QUILLMAR_BINARY");
    const QString build = binary.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/..")
                                           : QFileInfo(binary).absolutePath();
    QFile cache(build + QStringLiteral("/CMakeCache.txt"));
    QString home;
    if (cache.open(QIODevice::ReadOnly))
        for (const QByteArray& line : cache.readAll().split('\n'))
            if (line.startsWith("CMAKE_HOME_DIRECTORY:INTERNAL="))
                home = QString::fromLocal8Bit(line.mid(line.indexOf('=') + 1)).trimmed();
    return QDir(home + QStringLiteral("/resources/Help"));
}

QString pageText(const QString& file)
{
    QFile f(helpSources().filePath(file));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// A piece of HTML as the page shows it.
QString shown(const QString& html)
{
    return QTextDocumentFragment::fromHtml(html).toPlainText().simplified();
}

// The page's links, in the page's order: their target and their text.
QList<std::pair<QString, QString>> linksOf(const QString& file)
{
    static const QRegularExpression link(QStringLiteral("<a\\s[^>]*href=\"([^\"]*)\"[^>]*>(.*?)</a>"),
                                         QRegularExpression::DotMatchesEverythingOption);
    QList<std::pair<QString, QString>> links;
    for (auto m = link.globalMatch(pageText(file)); m.hasNext();) {
        const auto match = m.next();
        links.append({match.captured(1), shown(match.captured(2))});
    }
    return links;
}

QString titleOf(const QString& file)
{
    static const QRegularExpression title(QStringLiteral("<title>(.*?)</title>"));
    return shown(title.match(pageText(file)).captured(1));
}

}  // namespace

class tst_HelpKeysAtspi : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup()
    {
        FailureRecord::saveIfFailed();
        m_desktop.closeWindowsBut(QStringLiteral("peer"));
    }
    void tabTellsEachLink_data();
    void tabTellsEachLink();

private:
    // Help > Help... by keys: the help window shows its start page, the page has the focus.
    bool openHelp();
    // Tab to the page's next link: the link told and selected whole; false with a warning.
    bool tabToLink(const QString& text);

    TempPrefs m_prefs;
    ScreenReaderDesktop m_desktop;
    AtspiReader* m_reader = nullptr;  // the desktop's
    AtspiNode m_terminal;
    AtspiNode m_help;
    AtspiNode m_page;
};

void tst_HelpKeysAtspi::initTestCase()
{
    QVERIFY2(!linksOf(QStringLiteral("index.html")).isEmpty(), qPrintable(helpSources().absolutePath()));
    const QString error = m_desktop.startForKeys(
        {QStringLiteral("object:text-caret-moved"), QStringLiteral("object:text-selection-changed")}, m_terminal);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    m_reader = &m_desktop.reader();
}

bool tst_HelpKeysAtspi::openHelp()
{
    // A new window shows the start page from its top.
    if (!m_desktop.chooseByKeys(QStringLiteral("alt+h"), {QStringLiteral("Help...")}))
        return false;
    m_help = m_desktop.window(titleOf(QStringLiteral("index.html")));
    return m_help.isValid() && QTest::qWaitFor([&] {
        const QList<AtspiNode> now = m_desktop.focused(m_help);
        if (now.size() == 1)
            m_page = now.first();
        return now.size() == 1 && m_reader->name(m_page) == u"Help Page";
    }, 30000);
}

void tst_HelpKeysAtspi::cleanupTestCase()
{
    m_desktop.stopProgram();
}

bool tst_HelpKeysAtspi::tabToLink(const QString& text)
{
    const int before = m_reader->events(QStringLiteral("TextSelectionChanged"), m_page).size();
    const int caretBefore = m_reader->events(QStringLiteral("TextCaretMoved"), m_page).size();
    m_desktop.type(QStringLiteral("Tab"));
    QString selected;
    const bool told = QTest::qWaitFor([&] {
        if (m_reader->events(QStringLiteral("TextSelectionChanged"), m_page).size() == before
            || m_reader->events(QStringLiteral("TextCaretMoved"), m_page).size() == caretBefore)
            return false;
        const auto [start, end] = m_reader->selection(m_page);
        selected = m_reader->text(m_page, start, end).simplified();
        return selected == text;
    }, 10000);
    if (!told)
        qWarning("Tab to \"%s\": %s selected, %lld selection and %lld caret events", qPrintable(text), qPrintable(selected),
                 qint64(m_reader->events(QStringLiteral("TextSelectionChanged"), m_page).size() - before),
                 qint64(m_reader->events(QStringLiteral("TextCaretMoved"), m_page).size() - caretBefore));
    return told;
}

void tst_HelpKeysAtspi::tabTellsEachLink_data()
{
    QTest::addColumn<int>("index");  // of the start page's link followed; -1: the start page
    QTest::addColumn<QString>("file");
    QTest::newRow("index.html") << -1 << QStringLiteral("index.html");
    const QList<std::pair<QString, QString>> links = linksOf(QStringLiteral("index.html"));
    for (int i = 0; i < links.size(); ++i)
        if (links[i].first != u"index.html")
            QTest::newRow(qPrintable(links[i].first)) << i << links[i].first;
}

void tst_HelpKeysAtspi::tabTellsEachLink()
{
    QFETCH(int, index);
    QFETCH(QString, file);
    const QList<std::pair<QString, QString>> start = linksOf(QStringLiteral("index.html"));
    QVERIFY2(openHelp(), "Help > Help... showed no help page with the keyboard");
    if (index >= 0) {
        // Tab to the link and follow it.
        for (int i = 0; i <= index; ++i)
            QVERIFY2(tabToLink(start[i].second), qPrintable(start[i].second));
        m_desktop.type(QStringLiteral("Return"));
        QVERIFY2(QTest::qWaitFor([&] { return m_reader->name(m_help) == titleOf(file); }, 10000),
                 qPrintable(QStringLiteral("Return on \"%1\" showed \"%2\"").arg(start[index].second, m_reader->name(m_help))));
        QVERIFY(QTest::qWaitFor([&] { return m_desktop.focused(m_help) == QList<AtspiNode>{m_page}; }, 10000));
    }
    for (const auto& [target, text] : linksOf(file))
        QVERIFY2(tabToLink(text), qPrintable(QStringLiteral("%1: %2").arg(file, text)));
    // Escape closes the window, and the terminal has the keyboard again.
    m_desktop.type(QStringLiteral("Escape"));
    QVERIFY(QTest::qWaitFor([&] { return !m_desktop.shownWindows().contains(m_help); }, 10000));
    QVERIFY(QTest::qWaitFor([&] { return m_desktop.focused(m_terminal).size() == 1; }, 10000));
}

QUILLMAR_TEST_GUILESS_MAIN(tst_HelpKeysAtspi)
#include "tst_HelpKeysAtspi.moc"
