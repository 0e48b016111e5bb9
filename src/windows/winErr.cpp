/*
 * Shows the crash report and, if the user agrees, hands it to the mail program. ShowError stores
 * the two lists, fills the report field and runs the window modally; OK then goes to finish
 * directly or to SendReport first. SendReport gets its answer through a callback: success leads to
 * finish, and failure keeps the window open with "no report" selected, so the next OK closes it.
 * The selected radio button is the one record of the choice; both the enabled fields and the
 * contents of the report follow from it.
 */
#include "windows/winErr.h"

#include "controls/ProgressWheel.h"
#include "controls/Resources.h"
#include "platform/PrefsFolder.h"
#include "platform/Prompter.h"
#include "platform/Seams.h"
#include "prefs/AppContext.h"
#include "system/SystemModule.h"
#include "controls/AnchorSurface.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

QPointer<winErr>& winErrInstance()
{
    // The pointer turns null when the window is deleted, and instance then makes a new one.
    static QPointer<winErr> window;
    return window;
}

const QString kErrHeading = QStringLiteral("Quillmar encountered a problem and needs to close.\nWe are sorry for the Inconvenience.");

// The two-line heading: bold system font of 14 points, the first baseline at the text's
// own height.
class ErrHeadingCanvas : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        QFont f = font();
        f.setBold(true);
        // 14 points, smaller where this desktop's font would not fit the lines.
        int w = 0, h = 0;
        // Tries sizes from 14 down to 8 and stops at the first that fits. If none does, the text
        // is drawn at 8. f, w and h keep the values of the last size tried and are used below.
        for (int size = 14; size >= 8; --size) {
            f.setPointSize(size);
            const QFontMetrics fm(f);
            w = 0;
            for (const QString& line : kErrHeading.split(u'\n'))
                w = std::max(w, fm.horizontalAdvance(line));
            // The 10 spare pixels keep the widest line from being wrapped while it is measured,
            // which would give too great a height.
            h = fm.boundingRect(QRect(0, 0, w + 10, 10000), Qt::TextWordWrap, kErrHeading).height();
            if (w <= width() && h <= height())
                break;
        }
        p.setFont(f);
        const QFontMetrics fm(f);
        // The first baseline at the text's own height, as long as the text stays on the canvas.
        const int top = std::min(h - fm.ascent(), height() - h);
        p.drawText(QRect(0, std::max(top, 0), width(), 10000), Qt::TextWordWrap, kErrHeading);
    }
};

class ErrIconCanvas : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Without an icon the canvas stays empty.
        if (const PicturePtr icon = Resources::_x_AboutIcon()) {
            QPainter p(this);
            icon->draw(p, QPointF(0, 0));
        }
    }
};

QFont errSmallFont(const QFont& base)
{
    QFont f = base;
    // A base font of 10 points gives 8.5; the fractional setter keeps the half point.
    f.setPointSizeF(base.pointSizeF() * 0.85);
    return f;
}

} // namespace

winErr* winErr::instance()
{
    if (!winErrInstance()) {
        winErrInstance() = new winErr;
        // Called after the window is stored and fully built, since it writes to the e-mail field.
        winErrInstance()->Event_Open();
    }
    return winErrInstance();
}

winErr::winErr()
    : QDialog(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint)
{
    setObjectName(QStringLiteral("winErr"));
    setWindowTitle(QStringLiteral("Exception"));
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    resize(600, 548);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_surface = new AnchorSurface(this);
    // The rectangles below are meant for a surface of this size. The OK button, for example, ends
    // at 580 and 531, so 20 from the right edge and 17 from the lower one.
    m_surface->resize(600, 548);
    layout->addWidget(m_surface);

    const Qt::Edges topLeft = Qt::LeftEdge | Qt::TopEdge;
    const Qt::Edges bottomRight = Qt::RightEdge | Qt::BottomEdge;
    const auto place = [this](QWidget* w, const char* name, QRect r, Qt::Edges edges) {
        w->setObjectName(QLatin1String(name));
        w->setGeometry(r);
        m_surface->anchor(w, edges);
    };
    const auto label = [&](const char* name, QRect r, const QString& text, bool small) {
        auto* l = new QLabel(text, m_surface);
        if (small)
            l->setFont(errSmallFont(l->font()));
        place(l, name, r, topLeft);
        return l;
    };

    m_heading = new ErrHeadingCanvas(m_surface);
    m_heading->setAttribute(Qt::WA_TranslucentBackground);
    m_heading->setFocusPolicy(Qt::NoFocus);
    place(m_heading, "cvText1", QRect(96, 14, 484, 64), topLeft);
    m_tellUs = label("labTellUs", QRect(20, 88, 339, 20), QStringLiteral("Please tell us about this problem."), false);
    const char* choices[] = {"Don't send an error report", "Send an error report (prepared automatically)",
                             "Send the report and add your own feedback"};
    const int choiceWidths[] = {297, 340, 340};
    for (int i = 0; i < 3; ++i) {
        m_radio[i] = new QRadioButton(QString::fromLatin1(choices[i]), m_surface);
        m_radio[i]->setProperty("index", i);
        place(m_radio[i], "radioAction", QRect(30, 120 + 23 * i, choiceWidths[i], 20), topLeft);
        // A change of choice toggles two buttons, one off and one on. Reacting to the one switched
        // on runs the handler once per change.
        connect(m_radio[i], &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                radioAction_Action();
        });
    }
    m_email = new QLineEdit(m_surface);
    place(m_email, "txtEmail", QRect(40, 221, 259, 22), topLeft);
    m_comment = new QPlainTextEdit(m_surface);
    m_comment->setTabChangesFocus(true);
    m_comment->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    place(m_comment, "txtComment", QRect(40, 270, 540, 65), topLeft | Qt::RightEdge);
    m_labEmail = label("labEmail", QRect(40, 198, 299, 20), QStringLiteral("(Optional) Your contact e-mail address:"), true);
    m_labComment = label("labComment", QRect(40, 247, 407, 20),
                         QStringLiteral("(Optional) Describe what you were doing at the time:"), true);
    m_ok = new QPushButton(QStringLiteral("OK"), m_surface);
    m_ok->setDefault(true);
    m_ok->setAutoDefault(true);
    place(m_ok, "btnOK", QRect(500, 509, 80, 22), bottomRight);
    connect(m_ok, &QPushButton::clicked, this, &winErr::btnOK_Action);
    m_labEmail2 = label("labEmail2", QRect(311, 221, 269, 20), QStringLiteral("We will only e-mail you if we need more details."), true);
    m_icon = new ErrIconCanvas(m_surface);
    m_icon->setAttribute(Qt::WA_TranslucentBackground);
    m_icon->setFocusPolicy(Qt::NoFocus);
    place(m_icon, "AppIconCanvas", QRect(20, 14, 64, 64), topLeft);
    m_wheel = new ProgressWheel(m_surface);
    place(m_wheel, "pwStatus", QRect(472, 514, 16, 16), bottomRight);
    m_wheel->setVisible(false);
    m_report = new QPlainTextEdit(m_surface);
    m_report->setReadOnly(true);
    m_report->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    place(m_report, "txtReport", QRect(40, 363, 540, 133), topLeft | bottomRight);
    m_labReport = label("labReport", QRect(40, 340, 407, 20), QStringLiteral("Report:"), true);
    m_status = label("labStatus", QRect(191, 510, 269, 20), QStringLiteral("Sending report..."), true);
    m_status->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // label has anchored it to the top left; this second call lets it move with the OK button and
    // the wheel beside it.
    m_surface->anchor(m_status, bottomRight);
    m_status->setVisible(false);

    // This must stay last: it fires toggled, and the handler uses the e-mail and comment controls,
    // which have to exist by then.
    m_radio[2]->setChecked(true);
}

void winErr::Event_Open()
{
    // Without an application context, as may happen in an early crash, the field stays empty.
    if (AppContext* app = AppContext::current())
        m_email->setText(app->Pref_UserEmail);
}

QRadioButton* winErr::radioAction(int index) const
{
    return index >= 0 && index < 3 ? m_radio[index] : nullptr;
}

int winErr::choice() const
{
    if (m_radio[2]->isChecked())
        return 2;
    if (m_radio[1]->isChecked())
        return 1;
    // Also the answer when no button is checked, so nothing is sent without a choice.
    return 0;
}

void winErr::radioAction_Action()
{
    const int c = choice();
    // The e-mail address belongs to both kinds of report, the comment to choice 2 alone. Disabled
    // fields keep their text, so it is there again when the user switches back.
    for (QWidget* w : {static_cast<QWidget*>(m_labEmail), static_cast<QWidget*>(m_labEmail2), static_cast<QWidget*>(m_email)})
        w->setEnabled(c >= 1);
    m_labComment->setEnabled(c == 2);
    m_comment->setEnabled(c == 2);
}

void winErr::ShowError(const QStringList& info, const QStringList& stack)
{
    // The lists are kept because SendReport sends them from here and not from the text field. They
    // must be set before runModal, which returns when the window is closed.
    mSystemInfo = info;
    mCallStack = stack;
    setWindowTitle(QStringLiteral("Quillmar - Exception"));
    m_icon->update();
    m_report->setPlainText(info.join(u'\n') + u'\n' + stack.join(u'\n'));
    seams().prompter().runModal(*this);
}

void winErr::btnOK_Action()
{
    if (choice() != 0)
        SendReport();  // the window closes once the mail program has the report
    else
        finish();
}

void winErr::finish()
{
    // Failing to store the address must not keep the window open, so errors are dropped and accept
    // stands outside the try block. The address is stored for choice 0 as well. Closing the window
    // by its title bar does not come through here and stores nothing.
    try {
        if (AppContext* app = AppContext::current()) {
            app->Pref_UserEmail = m_email->text();
            app->WritePrefs();
        }
    } catch (...) {
    }
    accept();
}

void winErr::SendReport()
{
    // OK stays disabled until reportHandedOver, so a second click cannot send the report twice.
    m_ok->setEnabled(false);
    m_wheel->setVisible(true);
    // repaint draws at once, while update would wait for the event loop, which may not run again
    // before SendFeedback has done its work.
    m_wheel->repaint();
    m_status->setText(QStringLiteral("Sending report..."));
    m_status->setVisible(true);
    m_status->repaint();

    // Built anew each time, so a second attempt after a failure does not repeat the lines of the
    // first. The empty string at the end leaves a blank line after the contact lines.
    mContactInfo.clear();
    const int c = choice();
    if (c == 2)
        mContactInfo << QStringLiteral("Email: ") + m_email->text() << QStringLiteral("Comments: ") + m_comment->toPlainText()
                     << QString();
    else if (c == 1)
        mContactInfo << QStringLiteral("Email: ") + m_email->text() << QString();

    try {
        // The callback may come after the window is gone; the QPointer is null then and the answer
        // is dropped.
        SystemModule::SendFeedback(QStringLiteral("Quillmar Crash Report"), mContactInfo, mSystemInfo, mCallStack,
                                   [window = QPointer<winErr>(this)](bool opened) {
                                       if (window)
                                           window->reportHandedOver(opened);
                                   });
    } catch (...) {
        // An exception counts as a mail program that did not open, so the user gets the same
        // message and OK works again.
        reportHandedOver(false);
    }
}

void winErr::reportHandedOver(bool opened)
{
    if (opened) {
        finish();
        return;
    }
    // Nothing is lost: the report is in "crash_report.txt". The next OK closes the window.
    m_wheel->setVisible(false);
    m_status->setText(QStringLiteral("The mail program could not be opened."));
    // Selecting "no report" sends the next OK straight to finish. The user can still pick another
    // choice and try again.
    m_radio[0]->setChecked(true);
    m_ok->setEnabled(true);
    Prompter::Message m;
    m.title = QStringLiteral("Quillmar");
    m.icon = Prompter::Icon::Caution;
    m.parent = this;
    m.selectable = true;
    m.text = QStringLiteral("The mail program could not be opened.");
    // The message gives both the address and the path of the saved report, so the user can send it
    // by hand.
    m.explanation = QStringLiteral("Please send the report to this address:\n") + SystemModule::FeedbackAddress()
                    + QStringLiteral("\n\nIt is saved in this file:\n")
                    + QDir(prefsFolderPath()).filePath(QStringLiteral("crash_report.txt"));
    seams().prompter().message(m);
}
