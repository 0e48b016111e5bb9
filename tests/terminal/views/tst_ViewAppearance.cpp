// The views' look without a window: views not made yet are passed over and take the settings'
// look when made; the line mode's layout reaches the host; a size step redraws only the view
// it changed.
#include "TestRegistry.h"
#include "controls/NewBevelButton.h"
#include "controls/NewEditField.h"
#include "controls/ToolButtonCanvas.h"
#include "terminal/settings/ViewSettings.h"
#include "terminal/views/ViewAppearance.h"

#include <QLineEdit>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>

namespace {

// Hands out real widgets, all children of the frame member, so they go when the host does. The
// callbacks only append to lists, which lets the test check both what was reported and how often.
class FakeAppearanceHost : public AppearanceHost {
public:
    FakeAppearanceHost()
    {
        frame.resize(700, 480);
        area->setGeometry(0, 0, 700, 480);
        plain->setGeometry(0, 0, 600, 420);
        line->setGeometry(0, 400, 580, 22);
        history->setGeometry(580, 400, 22, 22);
        status->setGeometry(0, 426, 30, 54);
    }
    ViewSettings value;
    QWidget frame;
    QWidget* area = new QWidget(&frame);
    NewEditField* plain = new NewEditField(area);
    QTableWidget* hex = nullptr;  // made later
    QLineEdit* line = new QLineEdit(area);
    NewBevelButton* history = new NewBevelButton(area);
    ToolButtonCanvas* status = new ToolButtonCanvas(area);
    QList<int> laidOut;
    QStringList redrawn;

    ViewSettings& viewSettings() override { return value; }
    QWidget* window() override { return &frame; }
    QWidget* content() override { return area; }
    // Built anew at each call, so the hex list joins in as soon as the test sets the pointer. The
    // middle entry stays null throughout.
    MadeViews madeViews() override { return {plain, nullptr, hex}; }
    QLineEdit* txtLine() override { return line; }
    NewBevelButton* btnHistory() override { return history; }
    ToolButtonCanvas* popStatus() override { return status; }
    void viewsLaidOut(int viewHeight) override { laidOut << viewHeight; }
    void plainSizeChanged() override { redrawn << "plain"; }
    void hexSizeChanged() override { redrawn << "hex"; }
};

}  // namespace

class tst_ViewAppearance : public QObject {
    Q_OBJECT
private slots:
    void viewsMadeLaterTakeTheLook();
};

// The steps build on one another: the sizes and the recorded lists checked late include what the
// earlier calls did, so their order matters.
void tst_ViewAppearance::viewsMadeLaterTakeTheLook()
{
    // The look owns the host; this plain pointer is valid only while the look lives.
    auto* host = new FakeAppearanceHost;
    ViewAppearance look{std::unique_ptr<AppearanceHost>(host)};
    host->value.TextFontSize = 14;
    host->value.HexFontSize = 13;
    host->value.InputFontSize = 0;

    look.ApplyFontSettings();  // no hex list yet: passed over
    QCOMPARE(host->plain->font().pointSize(), 14);

    look.SetTerminalMode(1);
    const int statusTop = host->status->y();
    const int h = host->line->height();
    QVERIFY(h >= 22);
    QCOMPARE(host->line->y(), statusTop - h);
    QCOMPARE(host->plain->height(), statusTop - h);
    // The frame is never shown, so isVisible() would be false either way; isHidden() tells the
    // widget's own state.
    QVERIFY(!host->line->isHidden() && !host->history->isHidden());
    look.SetTerminalMode(7);  // not a mode: nothing moves
    // One entry, from mode 1: applying the fonts before it reported no layout either.
    QCOMPARE(host->laidOut, QList<int>{statusTop - h});

    host->hex = new QTableWidget(host->area);
    look.applyTo(host->hex);
    QCOMPARE(host->hex->font().pointSize(), 13);

    // The hex size goes from 13 to 14, while the plain view keeps its 14 instead of reaching 15.
    QVERIFY(look.changeFontSize(1, 1));
    QCOMPARE(host->value.HexFontSize, 14);
    QCOMPARE(host->hex->font().pointSize(), 14);
    QCOMPARE(host->plain->font().pointSize(), 14);
    QVERIFY(!look.changeFontSize(0, 0));
    // The call with zeros added nothing, nor did applying the fonts or the look earlier.
    QCOMPARE(host->redrawn, QStringList{"hex"});

    look.SetTerminalMode(0);
    QCOMPARE(host->plain->height(), statusTop);
    // The hex list was made after the last layout, so this height comes from the switch to mode 0.
    QCOMPARE(host->hex->height(), statusTop);
    QVERIFY(host->line->isHidden() && host->history->isHidden());
}

QUILLMAR_TEST_GUI_MAIN(tst_ViewAppearance)
#include "tst_ViewAppearance.moc"
