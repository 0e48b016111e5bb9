#include "windows/AboutWindow.h"

#include "controls/AccessibleRole.h"
#include "controls/Resources.h"
#include "platform/OpenUrl.h"
#include "platform/WindowPlacement.h"
#include "prefs/AppPrefs.h"
#include "system/AboutModule.h"
#include "ui/Globals.h"
#include "windows/CreditsMarkup.h"

#include <QAction>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLabel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QTextBlock>
#include <QTextEdit>
#include <algorithm>

namespace {

QPointer<AboutWindow>& aboutWindowInstance()
{
    static QPointer<AboutWindow> window;
    return window;
}

// Draws a picture at its own size from the top-left corner. One that opens the web site is
// a link: Tab reaches it, Space or Return opens the site as a click does, and a screen
// reader reads it by its name.
class AboutPictureCanvas : public QWidget {
public:
    AboutPictureCanvas(QWidget* parent, PicturePtr (*light)(), bool opensWebsite)
        : QWidget(parent), m_light(light), m_opensWebsite(opensWebsite)
    {
        setAttribute(Qt::WA_TranslucentBackground);
        setFocusPolicy(opensWebsite ? Qt::TabFocus : Qt::NoFocus);
        if (!opensWebsite)
            return;
        setCursor(Qt::PointingHandCursor);
        AccessibleRole::makeLink(this, QString::fromLatin1(ResourceNames::AboutBadgeText), [this] { openWebsite(); });
        if (const AppPrefs* app = AppPrefs::current())
            setAccessibleDescription(app->WebsiteUrl.toString());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The badge has one picture for both appearances: it carries its own ground.
        QPainter p(this);
        if (const PicturePtr pic = m_light())
            pic->draw(p, QPointF(0, 0));
        if (hasFocus()) {
            QStyleOptionFocusRect focus;
            focus.initFrom(this);
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
        }
    }
    void mousePressEvent(QMouseEvent* e) override { e->setAccepted(m_opensWebsite); }
    void mouseReleaseEvent(QMouseEvent*) override
    {
        // Wherever the press ends, as a click on the badge does.
        if (m_opensWebsite)
            openWebsite();
    }
    void keyPressEvent(QKeyEvent* e) override
    {
        const int key = e->key();
        if (m_opensWebsite && e->modifiers() == Qt::NoModifier
            && (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter))
            openWebsite();
        else
            QWidget::keyPressEvent(e);
    }

private:
    void openWebsite()
    {
        if (AppPrefs* app = AppPrefs::current())
            OpenUrl::orShowAddress(app->WebsiteUrl, window());
    }

    PicturePtr (*m_light)();
    bool m_opensWebsite;
};

// The smallest size a text is set at to fit its place.
constexpr qreal kSmallestPointSize = 6;

// Sets the label at the largest size up to its own at which its text, line by line, fits
// the label whole: a font wider than the design's would cut it or wrap it.
void fitLabelText(QLabel* label)
{
    QFont f = label->font();
    while (f.pointSizeF() > kSmallestPointSize) {
        const QSize need = label->sizeHint();
        if (need.width() <= label->width() && need.height() <= label->height())
            return;
        f.setPointSizeF(std::max(kSmallestPointSize, f.pointSizeF() - 0.5));
        label->setFont(f);
    }
}

QLabel* aboutLabel(QWidget* parent, const char* name, QRect r, int size, bool bold, bool multiLine)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(r);
    QFont f = l->font();
    f.setPointSize(size);
    f.setBold(bold);
    l->setFont(f);
    l->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    l->setWordWrap(multiLine);
    l->setTextInteractionFlags(Qt::NoTextInteraction);
    return l;
}

} // namespace

AboutWindow* AboutWindow::instance()
{
    if (!aboutWindowInstance()) {
        aboutWindowInstance() = new AboutWindow;
        aboutWindowInstance()->Event_Open();
    }
    return aboutWindowInstance();
}

AboutWindow* AboutWindow::current()
{
    return aboutWindowInstance();
}

AboutWindow::AboutWindow() : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("AboutWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    AccessibleRole::setWindowRole(this, QAccessible::Dialog);
    setFixedSize(284, 366);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        placeCentred(this, screen->availableGeometry().center());

    m_icon = new AboutPictureCanvas(this, &Resources::_x_AboutIcon, false);
    m_icon->setObjectName(QStringLiteral("AppIconCanvas"));
    m_icon->setGeometry(110, 8, 64, 64);
    m_name = aboutLabel(this, "StatAppName", QRect(20, 84, 244, 20), 14, true, false);
    m_name->setText(QStringLiteral("kAppName"));
    // Wider and taller than the design's 244 x 12: the long version text at 10 points needs
    // it with this desktop's fonts.
    m_version = aboutLabel(this, "StatAppVersion", QRect(2, 110, 280, 18), 10, false, false);
    m_version->setText(QStringLiteral("kAppVersion"));

    m_credits = new QTextEdit(this);
    m_credits->setObjectName(QStringLiteral("EditAppCredits"));
    m_credits->setAccessibleName(QStringLiteral("Credits"));
    m_credits->setGeometry(0, 132, 284, 140);
    QFont cf = m_credits->font();
    cf.setPointSize(12);
    m_credits->setFont(cf);
    m_credits->document()->setDefaultFont(cf);
    m_credits->setReadOnly(true);
    m_credits->setAcceptRichText(true);
    m_credits->setTabChangesFocus(true);
    m_credits->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_credits->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPalette pal = m_credits->palette();
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::Text, Qt::black);
    m_credits->setPalette(pal);
    m_credits->setPlainText(QStringLiteral("Plain Text: kAppCredits\nHTML Text: kAppCreditsHTML"));

    // Two lines as written, never wrapped: as wide as the window allows, the size fitted.
    m_copyright = aboutLabel(this, "StatAppCopyright", QRect(4, 280, 276, 32), 10, false, false);
    m_copyright->setText(QStringLiteral("kAppCopyright"));
    m_badge = new AboutPictureCanvas(this, &Resources::_x_AboutBadge, true);
    m_badge->setObjectName(QStringLiteral("ZbIconCanvas"));
    m_badge->setGeometry(40, 324, 204, 25);

    // The window's one menu command, also where no menu bar is shown; Esc closes it too.
    auto* close = new QAction(this);
    close->setObjectName(QStringLiteral("FileCloseWindow"));
    close->setShortcuts({QKeySequence(QStringLiteral("Ctrl+W")), QKeySequence(Qt::Key_Escape)});
    connect(close, &QAction::triggered, this, [this] { HandleMenuCommand(QStringLiteral("FileCloseWindow")); });
    addAction(close);
}

void AboutWindow::Event_Open()
{
    if (Globals::TopMostWindowsExist())
        Globals::TopMost(this, true);
}

void AboutWindow::Show(bool useCredits)
{
    UseCredits = useCredits;
    SetupWindow();
    show();
    raise();
    activateWindow();
}

void AboutWindow::SetupWindow()
{
    setWindowTitle(QStringLiteral("About Quillmar"));
    m_name->setText(QStringLiteral("Quillmar"));
    m_version->setText(QStringLiteral("Version ") + AboutModule::VersionString(AboutModule::CurrentVersion(), true));
    m_copyright->setText(AboutModule::CopyrightString());
    for (QLabel* l : {m_version, m_copyright}) {
        QFont f = l->font();
        f.setPointSize(10);
        l->setFont(f);
        fitLabelText(l);
    }
    if (UseCredits) {
        SetCreditsFieldText(CreditsText(), true);
        m_copyright->move(4, 280);
        m_credits->setVisible(true);
        setFixedSize(284, 366);
        m_badge->move(40, 324);
    } else {
        m_credits->setVisible(false);
        m_copyright->move(4, 132);
        setFixedSize(284, 218);
        m_badge->move(40, 176);
    }
}

void AboutWindow::SetCreditsFieldText(const QString& text, bool applyMarkup)
{
    m_credits->setPlainText(text);
    if (!applyMarkup)
        return;
    applyCreditsMarkup(*m_credits->document());
    keepAddressesWhole();
    QTextCursor c = m_credits->textCursor();
    c.clearSelection();
    c.setPosition(0);
    m_credits->setTextCursor(c);
    m_credits->verticalScrollBar()->setValue(0);
}

void AboutWindow::keepAddressesWhole()
{
    // A line of one word after its indentation (a web or mail address) is never broken, and
    // one wider than the box is set smaller until it fits.
    QTextDocument* doc = m_credits->document();
    const qreal room = m_credits->width() - 2 * m_credits->frameWidth()
                       - m_credits->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_credits->verticalScrollBar())
                       - 2 * doc->documentMargin();
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        const QString text = b.text();
        const QString word = text.trimmed();
        if (word.isEmpty() || word.contains(u' '))
            continue;
        QTextCursor c(b);
        QTextBlockFormat bf = b.blockFormat();
        bf.setNonBreakableLines(true);
        c.setBlockFormat(bf);
        c.setPosition(b.position() + b.length() - 1, QTextCursor::KeepAnchor);
        QFont f = c.charFormat().font().resolve(doc->defaultFont());
        while (f.pointSizeF() > kSmallestPointSize && QFontMetricsF(f, m_credits->viewport()).horizontalAdvance(text) > room)
            f.setPointSizeF(std::max(kSmallestPointSize, f.pointSizeF() - 0.5));
        QTextCharFormat size;
        size.setFontPointSize(f.pointSizeF());
        c.mergeCharFormat(size);
    }
}

bool AboutWindow::HandleMenuCommand(const QString& name)
{
    if (name.compare(QLatin1String("FileCloseWindow"), Qt::CaseInsensitive) == 0)
        return _FileCloseWindow_Action();
    return false;
}

bool AboutWindow::_FileCloseWindow_Action()
{
    close();
    return true;
}

QString AboutWindow::CreditsText()
{
    return QStringLiteral(
        "<b>Written by</b>\n"
        "      The Quillmar Developers\n"
        "      quillmar@example.invalid\n"
        "      https://quillmar.example.invalid/\n"
        "\n"
        "<b>Icons</b>\n"
        "      Drawn by the program's own resource generator\n"
        "\n"
        "<b>Disclaimer</b>\n"
        "<font size=\"10\">This program is provided as it is, without warranty of any kind, express or implied. "
        "In no event shall the authors be liable for any claim, damages or other liability arising from its use. "
        "Check the settings of a connection before you send data to a device.</font>");
}
