// The capture commands without a terminal window, on real files in a temporary folder: a
// capture started, paused, resumed and stopped through the part holds exactly what came
// while it ran; the two file dialogs start and append and remember the folder; the
// automatic start from a start trigger asks its question, modal within the window alone, a
// trigger met again while it asks asks nothing more, and a window that goes while it asks
// takes the part with it and ends the write.
#include "TestFiles.h"
#include "TestMain.h"

#include "prefs/AppPrefs.h"
#include "prefs/AppServices.h"
#include "terminal/receive/TerminalCapture.h"
#include "terminal/settings/CaptureSettings.h"
#include "terminal/settings/ReceiveSettings.h"

#include <QDir>
#include <QPointer>
#include <QTemporaryDir>
#include <QWidget>

// Named, not file-local: the test class holds these types.
namespace terminalcapture_test {

struct CaptureRecord {
    QStringList calls;
};

// The settings groups the capture reads.
struct CaptureRigSettings : CaptureSettings, ReceiveSettings {};

class FakeCaptureHost final : public TerminalCaptureHost {
public:
    FakeCaptureHost(CaptureRigSettings& s, QWidget& window, CaptureRecord& r) : m_s(s), m_window(window), m_r(r) {}

    const CaptureSettings& captureSettings() const override { return m_s; }
    const ReceiveSettings& receiveSettings() const override { return m_s; }
    QWidget* window() override { return &m_window; }
    QString windowName() override { return QStringLiteral("Lab"); }
    bool scriptIsRunning() override { return false; }
    bool isClosing() override { return false; }
    QString document() override { return QString(); }
    int hexBytesPerLine() const override { return 16; }
    SpecialCharOptions plainOptions() const override
    {
        SpecialCharOptions o;
        o.ConvertNonPrint = false;
        return o;
    }
    void stateChanged(bool stopped) override { m_r.calls << (stopped ? "stopped" : "changed"); }
    void openCaptureOptions() override { m_r.calls << "options"; }
    bool hasCaptureNameDialog() override { return false; }
    void askCaptureName(bool) override {}

private:
    CaptureRigSettings& m_s;
    QWidget& m_window;
    CaptureRecord& m_r;
};

// A window that owns its capture part, as a terminal window does: deleting it deletes the
// part.
class CaptureWindow : public QWidget {
public:
    CaptureWindow(CaptureRigSettings& s, CaptureRecord& r)
        : capture(std::make_unique<FakeCaptureHost>(s, *this, r), AppPrefs::current(), AppServices::current())
    {
    }
    TerminalCapture capture;
};

}  // namespace terminalcapture_test
using namespace terminalcapture_test;

class tst_TerminalCapture : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void startPauseResumeStop();
    void dialogsStartAndAppend();
    void startTriggerAsksAboutTheDefaultName_data();
    void startTriggerAsksAboutTheDefaultName();

private:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
    CaptureRigSettings m_settings;
    CaptureRecord m_record;
    QPointer<CaptureWindow> m_window;
};

void tst_TerminalCapture::init()
{
    TestSeams::reset();
    m_settings = CaptureRigSettings();
    m_record = CaptureRecord();
    m_window = new CaptureWindow(m_settings, m_record);
}

void tst_TerminalCapture::cleanup()
{
    delete m_window.data();
    QVERIFY(TestSeams::prompter()->unexpected().isEmpty());
}

void tst_TerminalCapture::startPauseResumeStop()
{
    TerminalCapture& c = m_window->capture;
    const QString file = path("run.txt");
    QVERIFY(c.start(file, false));
    QVERIFY(c.file().isRunning());
    QVERIFY(c.write("one ", QString(), false));
    c.pause();
    QVERIFY(c.file().isOpen() && !c.file().isRunning());
    QVERIFY(c.write("lost ", QString(), false));
    c.resume();
    QVERIFY(c.write("two", QString(), false));
    c.stop();
    QVERIFY(!c.file().isOpen());
    QVERIFY(c.write(" after", QString(), false));
    QCOMPARE(TestFiles::readBytes(file), QByteArray("one two"));
    QCOMPARE(m_record.calls.last(), QStringLiteral("stopped"));
    QVERIFY(m_record.calls.count("changed") >= 3);  // started, paused, resumed

    // A start that cannot open its file is reported and starts nothing.
    TestSeams::prompter()->answerButton(QStringLiteral("OK"));
    QVERIFY(!c.start(path("missing/x.txt"), false));
    QVERIFY(!c.file().isOpen());
    QCOMPARE(TestSeams::prompter()->messages().size(), 1);
    QCOMPARE(TestSeams::prompter()->messages().first().title, QStringLiteral("Capture to Text File (Lab)"));
}

void tst_TerminalCapture::dialogsStartAndAppend()
{
    TerminalCapture& c = m_window->capture;
    AppPrefs::current()->LastCaptureFolder.clear();
    const QString file = path("chosen.txt");
    TestSeams::clock()->micros = 7'042'000;
    TestSeams::prompter()->answerFile(file);
    c.chooseAndStart();
    QVERIFY(c.file().isRunning());
    c.write("first ", QString(), false);
    c.stop();

    TestSeams::prompter()->answerFile(file);
    c.chooseAndAppend();
    c.write("second", QString(), false);
    c.stop();
    QCOMPARE(TestFiles::readBytes(file), QByteArray("first second"));

    const auto requests = TestSeams::prompter()->fileRequests();
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests[0].title, QStringLiteral("Capture to Text File"));
    QCOMPARE(requests[0].suggestedName, QStringLiteral("Quillmar Capture (Lab) 2026-01-02 03-04-05-042.txt"));
    QCOMPARE(requests[0].parent, static_cast<QWidget*>(m_window.data()));
    QCOMPARE(requests[1].title, QStringLiteral("Select Capture File"));
    QCOMPARE(requests[1].directory, m_dir.path());  // the folder of the last choice
    QCOMPARE(AppPrefs::current()->LastCaptureFolder, m_dir.path());

    // Cancelled: nothing starts.
    TestSeams::prompter()->answerFile(QString());
    c.chooseAndStart();
    QVERIFY(!c.file().isOpen());
}

void tst_TerminalCapture::startTriggerAsksAboutTheDefaultName_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("whileAsking");
    QTest::addColumn<QByteArray>("captured");  // empty: no file
    QTest::addColumn<QStringList>("calls");
    QTest::newRow("use default") << "Start capture and use default" << "" << QByteArray("after") << QStringList{"changed"};
    QTest::newRow("enter a name") << "Enter File name..." << "" << QByteArray() << QStringList{"options"};
    QTest::newRow("window closed while asking") << "Start capture and use default" << "window closes" << QByteArray()
                                                << QStringList{};
    QTest::newRow("the trigger met again while asking")
        << "Start capture and use default" << "trigger again" << QByteArray("after") << QStringList{"changed"};
}

void tst_TerminalCapture::startTriggerAsksAboutTheDefaultName()
{
    QFETCH(QString, answer);
    QFETCH(QString, whileAsking);
    QFETCH(QByteArray, captured);
    QFETCH(QStringList, calls);
    m_settings.CapturePath = m_dir.path();
    m_settings.CaptureAutoAppend = true;
    m_settings.CaptureStartTriggerEnable = true;
    m_settings.CaptureStartTrigger = "GO";
    const QString file = path("Quillmar Capture (Default).txt");
    QFile::remove(file);

    TestSeams::prompter()->answerButton(answer);
    const bool windowGoes = whileAsking == u"window closes";
    QPointer<CaptureWindow> window = m_window;
    QWidget* const asker = m_window.data();
    if (windowGoes)
        TestSeams::prompter()->whileAsking([window] { window->deleteLater(); }, [window] { return !window; });
    else if (whileAsking == u"trigger again")
        TestSeams::prompter()->whileAsking([window] { QVERIFY(window->capture.write("GO too", QString(), false)); });
    const bool goesOn = m_window->capture.write("beforeGOafter", QString(), false);
    QCOMPARE(goesOn, !windowGoes);
    QCOMPARE(bool(m_window), !windowGoes);
    QCOMPARE(TestSeams::prompter()->messages().size(), 1);
    const Prompter::Message& asked = TestSeams::prompter()->messages().first();
    QCOMPARE(asked.text, QStringLiteral("No auto capture file name has been specified."));
    // Raised by the data, not by the user: modal over its own window alone.
    QVERIFY(asked.withinParent);
    QCOMPARE(asked.parent, asker);
    if (m_window)
        m_window->capture.stop();
    QCOMPARE(QFileInfo::exists(file), !captured.isEmpty());
    if (!captured.isEmpty())
        QCOMPARE(TestFiles::readBytes(file), captured);
    m_record.calls.removeAll(QStringLiteral("stopped"));
    QCOMPARE(m_record.calls, calls);
}

QUILLMAR_TEST_MAIN(tst_TerminalCapture)
#include "tst_TerminalCapture.moc"
