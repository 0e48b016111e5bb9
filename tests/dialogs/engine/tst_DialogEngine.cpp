// The dialog engine on a small table: where the rows put their controls (page-relative and
// inside nested containers), which classes the kinds make, what the flags and the tooltip
// column set, the focus order, and a binding table whose handlers run on the controls' events.
#include "TestRegistry.h"
#include "controls/GroupRadioButton.h"
#include "controls/NumberField.h"
#include "dialogs/engine/DialogBinding.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QStyleOptionButton>
#include <QTest>

namespace {

using K = DialogKind;
namespace F = DialogFlag;

constexpr const char* kSpeedTip = "Speed\n\nHow fast.";

// clang-format off
constexpr DialogRow kRows[] = {
    {K::Page, "cvPage", 0, "", 100, 10, 200, 150, 0},
    {K::GroupBox, "grpBox", -1, "cvPage$0", 5, 5, 190, 140, 0, "Box"},
    {K::Label, "labSpeed", -1, "grpBox", 100, 60, 80, 20, 0, "Speed:", F::SmallFont, kSpeedTip},
    {K::NumberField, "txtSpeed", -1, "grpBox", 10, 60, 80, 22, 1, "9600", F::LimitRange, kSpeedTip, "", -1, 0, 100000},
    {K::Canvas, "cvRadios", -1, "grpBox", 10, 20, 150, 24, 2},
    {K::RadioButton, "rbMode", 0, "cvRadios", 12, 22, 60, 20, 0, "A", F::Checked | F::ButtonGroup},
    {K::RadioButton, "rbMode", 1, "cvRadios", 80, 22, 60, 20, 1, "B", F::ButtonGroup},
    {K::PopupMenu, "popParity", -1, "grpBox", 10, 90, 80, 20, 3, "", 0, "", "None|-|Odd|Even", 2},
    {K::PushButton, "btnOK", -1, "", 20, 170, 80, 20, 1, "OK", F::DefaultButton},
    {K::CheckBox, "chkEcho", -1, "", 120, 170, 80, 20, 0, "Echo", F::Disabled},
};
// clang-format on

class EngineDialog : public QWidget {
public:
    explicit EngineDialog(int fontPixels = 0, std::span<const DialogRow> rows = kRows)
    {
        if (fontPixels > 0) {
            QFont f = font();
            f.setPixelSize(fontPixels);
            setFont(f);
        }
        resize(320, 200);
        setMinimumSize(320, 200);
        controls.build(this, rows);
    }

    void bind()
    {
        using W = EngineDialog;
        static const DialogBinding<W> table[] = {
            {"btnOK", DialogEvent::Open, &W::opened},
            {"btnOK", DialogEvent::Action, &W::ok},
            {"rbMode", DialogEvent::Action, &W::mode},
            {"popParity", DialogEvent::Change, &W::parity},
            {"txtSpeed", DialogEvent::KeyDown, &W::speedKey},
        };
        bindDialogEvents(this, controls, std::span<const DialogBinding<W>>(table));
    }

    DialogControls controls;
    QStringList events;

    void opened(QWidget* sender)
    {
        // Open comes once everything is bound.
        const bool bound = bool(static_cast<NumberField*>(controls.control("txtSpeed"))->KeyDown);
        events << "open " + sender->objectName() + (bound ? " bound" : " unbound");
    }
    void ok() { events << "ok"; }
    void mode(QWidget* sender) { events << "mode " + sender->property("index").toString(); }
    void parity(QWidget* sender) { events << "parity " + static_cast<QComboBox*>(sender)->currentText(); }
    bool speedKey(QWidget*, const QString& key)
    {
        events << "key " + key;
        return key == "6";  // taken: the field does not see it
    }
};

}  // namespace

class tst_DialogEngine : public QObject {
    Q_OBJECT
private slots:
    void rowsBecomeControls();
    void largerFontsScaleTheTable();
    void bindingsRunTheirHandlers();
};

void tst_DialogEngine::rowsBecomeControls()
{
    EngineDialog d;
    const DialogControls& c = d.controls;
    QWidget* page = c.control("cvPage", 0);
    auto* box = c.as<QGroupBox>("grpBox");
    auto* a = c.as<GroupRadioButton>("rbMode", 0);
    auto* b = c.as<GroupRadioButton>("rbMode", 1);
    auto* speed = c.as<NumberField>("txtSpeed");
    auto* parity = c.as<QComboBox>("popParity");
    auto* label = c.as<QLabel>("labSpeed");
    QVERIFY(page && box && a && b && speed && parity && label);
    QVERIFY(!c.control("cvPage") && !c.control("rbMode", 2) && !c.control("nothing"));
    QVERIFY_THROWS_EXCEPTION(std::logic_error, c.as<QLabel>("txtSpeed"));

    // Rows on a page are page-relative, whatever holds them; each control sits in its parent.
    QCOMPARE(page->geometry(), QRect(100, 10, 200, 150));
    QCOMPARE(box->geometry(), QRect(5, 5, 190, 140));
    QCOMPARE(c.control("cvRadios")->geometry(), QRect(5, 15, 150, 24));
    QCOMPARE(b->parentWidget(), c.control("cvRadios"));
    QCOMPARE(b->geometry(), QRect(70, 2, 60, 20));
    QCOMPARE(QRect(b->mapTo(page, QPoint(0, 0)), b->size()), QRect(80, 22, 60, 20));
    QCOMPARE(c.control("btnOK")->geometry(), QRect(20, 170, 80, 20));
    QCOMPARE(DialogControls::geometryOf(kRows[6], &kRows[4]), b->geometry());
    QCOMPARE(c.rowOf(b), &kRows[6]);

    // Names, kinds, flags, captions and the tooltip column.
    QCOMPARE(b->objectName(), QString("rbMode"));
    QCOMPARE(b->property("index").toInt(), 1);
    QCOMPARE(b->Index(), 1);
    QVERIFY(a->isChecked() && !b->isChecked());
    QCOMPARE(box->title(), QString("Box"));
    QCOMPARE(speed->text(), QString("9600"));
    QVERIFY(speed->LimitRange && !speed->AllowDecimals);
    QCOMPARE(speed->MaxVal, 100000.0);
    QCOMPARE(speed->toolTip(), QString(kSpeedTip));
    QCOMPARE(label->toolTip(), QString(kSpeedTip));
    QVERIFY(label->font().pointSizeF() < d.font().pointSizeF());
    QCOMPARE(parity->count(), 4);  // the separator is a row
    QCOMPARE(parity->currentText(), QString("Odd"));
    QVERIFY(!c.control("chkEcho")->isEnabled());
    auto* ok = c.as<QPushButton>("btnOK");
    QVERIFY(ok->isDefault() && !ok->autoDefault());
    QCOMPARE(page->focusPolicy(), Qt::NoFocus);

    // The focus goes through the page in reading order whatever the tab positions say, then
    // the rest of the window, and the default button last although it stands left.
    QStringList order;
    const QList<QWidget*> all = c.controls();
    QWidget* w = a;
    for (int i = 0; i < 100 && order.size() < 6; ++i, w = w->nextInFocusChain())
        if (all.contains(w) && w->focusPolicy() != Qt::NoFocus)
            order << w->objectName() + w->property("index").toString();
    QCOMPARE(order, QStringList({"rbMode0", "rbMode1", "txtSpeed", "popParity", "chkEcho", "btnOK"}));
}

void tst_DialogEngine::largerFontsScaleTheTable()
{
    // At the design font the table's rectangles stand as they are.
    EngineDialog design(12);
    QCOMPARE(design.controls.scale(), 1.0);
    QCOMPARE(design.controls.control("rbMode", 1)->geometry(), QRect(70, 2, 60, 20));
    QCOMPARE(design.size(), QSize(320, 200));

    // 18 pixels: every edge, the window and its limits by 1.5, relative to the same parents.
    EngineDialog d(18);
    const DialogControls& c = d.controls;
    QCOMPARE(c.scale(), 1.5);
    QCOMPARE(d.size(), QSize(480, 300));
    QCOMPARE(d.minimumSize(), QSize(480, 300));
    QCOMPARE(c.control("cvPage", 0)->geometry(), QRect(150, 15, 300, 225));
    QWidget* b = c.control("rbMode", 1);
    QCOMPARE(b->geometry(), QRect(105, 3, 90, 30));
    QCOMPARE(DialogControls::geometryOf(kRows[6], &kRows[4], 1.5), b->geometry());
    QCOMPARE(c.control("btnOK")->geometry(), QRect(30, 255, 120, 30));
    QCOMPARE(c.scaled(QRect(20, 52, 461, 80)), QRect(30, 78, 692, 120));

    // A caption wider than its row at the design font raises the factor until it fits.
    static constexpr DialogRow narrow[] = {
        {K::Label, "labNarrow", -1, "", 10, 10, 60, 20, -1, "Much wider than sixty"},
        {K::CheckBox, "chkNarrow", -1, "", 10, 40, 60, 20, 0, "Much wider than sixty"},
    };
    EngineDialog tight(12, narrow);
    QVERIFY(tight.controls.scale() > 1.0);
    auto* label = tight.controls.as<QLabel>("labNarrow");
    QVERIFY(label->fontMetrics().horizontalAdvance(label->text()) <= label->width());
    auto* check = tight.controls.as<QCheckBox>("chkNarrow");
    QStyleOptionButton opt;
    opt.initFrom(check);
    opt.text = check->text();
    const QRect room = check->style()->subElementRect(QStyle::SE_CheckBoxContents, &opt, check);
    QVERIFY(check->fontMetrics().horizontalAdvance(check->text()) <= room.width());
    QCOMPARE(tight.size(), tight.controls.scaled(QSize(320, 200)));
}

void tst_DialogEngine::bindingsRunTheirHandlers()
{
    EngineDialog d;
    d.bind();
    QCOMPARE(d.events, QStringList{"open btnOK bound"});
    d.events.clear();

    d.controls.as<QPushButton>("btnOK")->click();
    d.controls.as<GroupRadioButton>("rbMode", 1)->click();
    d.controls.as<QComboBox>("popParity")->setCurrentIndex(3);
    auto* speed = d.controls.as<NumberField>("txtSpeed");
    speed->clear();
    QTest::keyClick(speed, Qt::Key_5);
    QTest::keyClick(speed, Qt::Key_6);
    QCOMPARE(d.events, QStringList({"ok", "mode 1", "parity Even", "key 5", "key 6"}));
    // One button group per control array: the other member is off.
    QVERIFY(!d.controls.as<GroupRadioButton>("rbMode", 0)->isChecked());
    QCOMPARE(speed->text(), QString("5"));

    // A table naming a control the dialog lacks is refused.
    using W = EngineDialog;
    static const DialogBinding<W> wrong[] = {{"btnNone", DialogEvent::Action, &W::ok}};
    QVERIFY_THROWS_EXCEPTION(std::logic_error,
                             bindDialogEvents(&d, d.controls, std::span<const DialogBinding<W>>(wrong)));
}

QUILLMAR_TEST_GUI_MAIN(tst_DialogEngine)
#include "tst_DialogEngine.moc"
