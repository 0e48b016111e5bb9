// The command server's pages in a real browser (headless Chromium, driven through
// chromedriver as a person would use it): the form page is filled in and sent with its
// button, the command arrives with exactly the text typed, and the success page shows the
// reply, HTML and all, as text. Skipped where Chromium or chromedriver is not installed.
#include "HTTPTestServer.h"
#include "TestMain.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

class tst_HTTPBrowser : public QObject {
    Q_OBJECT
private slots:
    void formSentFromTheBrowser();
};

namespace {

// WebDriver over urllib: argv[2] chromium, argv[3] chromedriver, argv[4] a profile folder,
// argv[5] the text typed into "Arguments". Prints the success page's response text as hex.
constexpr const char* kDriveTheForm = R"PY(
import json, os, subprocess, urllib.request
browser, driver, profile, typed = sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5]
probe = socket.socket(); probe.bind(('127.0.0.1', 0)); dport = probe.getsockname()[1]; probe.close()
d = subprocess.Popen([driver, '--port=%d' % dport], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
base = 'http://127.0.0.1:%d' % dport
def call(method, path, body=None):
    data = None if body is None else json.dumps(body).encode()
    r = urllib.request.Request(base + path, data=data, method=method, headers={'Content-Type': 'application/json'})
    with urllib.request.urlopen(r, timeout=120) as f:
        return json.loads(f.read())['value']
try:
    for _ in range(300):
        try:
            call('GET', '/status'); break
        except OSError:
            time.sleep(0.1)
    s = call('POST', '/session', {'capabilities': {'alwaysMatch': {'browserName': 'chrome', 'goog:chromeOptions': {
        'binary': browser, 'args': ['--headless=new', '--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage',
                                    '--user-data-dir=' + profile]}}}})['sessionId']
    key = 'element-6066-11e4-a52e-4f735466cecf'
    def find(css):
        found = call('POST', '/session/%s/element' % s, {'using': 'css selector', 'value': css})
        if key not in found:
            raise SystemExit('%s not found: %s; the page: %s' % (css, found, call('GET', '/session/%s/source' % s)[:2000]))
        return found[key]
    def type_into(css, text):
        e = find(css)
        call('POST', '/session/%s/element/%s/clear' % (s, e), {})
        call('POST', '/session/%s/element/%s/value' % (s, e), {'text': text})
    call('POST', '/session/%s/url' % s, {'url': 'http://127.0.0.1:%d/' % port})
    type_into('#WINID', '3')
    type_into('#CMD', 'Write')
    type_into('#DATA', typed)
    call('POST', '/session/%s/element/%s/click' % (s, find('input[type=submit]')), {})
    shown = None
    for _ in range(600):
        shown = call('POST', '/session/%s/execute/sync' % s, {'script':
            'var p = document.querySelector("pre"); return p ? p.innerText : null;', 'args': []})
        if shown is not None:
            break
        time.sleep(0.1)
    print((shown or '').encode().hex())
    call('DELETE', '/session/%s' % s)
finally:
    d.terminate()
    d.wait()
)PY";

} // namespace

void tst_HTTPBrowser::formSentFromTheBrowser()
{
    const QString browser = QStandardPaths::findExecutable(QStringLiteral("chromium"));
    const QString driver = QStandardPaths::findExecutable(QStringLiteral("chromedriver"));
    if (browser.isEmpty() || driver.isEmpty())
        QSKIP("needs chromium and chromedriver (Debian's chromium and chromium-driver)");
    HTTPTestServer t;
    QVERIFY(t.listen());
    t.nextReply = "<b>bold</b> & \"quoted\" <script>x</script> é";
    QTemporaryDir profile;
    QVERIFY(profile.isValid());
    const QString typed = QStringLiteral("a+b 100% x&y=z \u00e9t\u00e9 <i>tag</i>");
    const QList<QByteArray> lines = t.python(kDriveTheForm, {browser, driver, profile.path(), typed});
    QCOMPARE(lines.size(), 1);
    QCOMPARE(QByteArray::fromHex(lines.value(0)), t.nextReply);
    QCOMPARE(t.calls.size(), 1);
    QCOMPARE(t.calls[0].command, QStringLiteral("Write"));
    QCOMPARE(t.calls[0].windowId, 3);
    QCOMPARE(t.calls[0].args, (QList<QByteArray>{"a+b", "100%", "x&y=z", "\xc3\xa9t\xc3\xa9", "<i>tag</i>"}));
}

QUILLMAR_TEST_GUILESS_MAIN(tst_HTTPBrowser)
#include "tst_HTTPBrowser.moc"
