// Acting on a settings dialog as a person would, from a scripted modal answer: the dialog is
// shown, then each action runs in turn: "ok", "cancel" (the buttons), "return", "escape"
// (keys typed into the focused control), "type:<text>" (the field's text selected, then
// typed key by key), "paste:<text>" (Ctrl+V with that text on the clipboard), "clear", or
// "check:<name>" / "click:<name>" on a control of that name. The answer is the dialog's result.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QLineEdit>
#include <QStringList>
#include <QTest>

namespace SubDialogScript {

inline int act(QDialog& dialog, QLineEdit* field, const QStringList& actions)
{
    dialog.show();
    for (const QString& action : actions) {
        QWidget* focused = dialog.focusWidget() ? dialog.focusWidget() : &dialog;
        if (action == QLatin1String("ok") || action == QLatin1String("cancel")) {
            dialog.findChild<QAbstractButton*>(action == QLatin1String("ok") ? "btnOK" : "btnCancel")->click();
        } else if (action == QLatin1String("return")) {
            QTest::keyClick(focused, Qt::Key_Return);
        } else if (action == QLatin1String("escape")) {
            QTest::keyClick(focused, Qt::Key_Escape);
        } else if (action.startsWith(QLatin1String("type:"))) {
            field->setFocus();
            field->selectAll();
            QTest::keyClicks(field, action.mid(5));
        } else if (action.startsWith(QLatin1String("paste:"))) {
            QApplication::clipboard()->setText(action.mid(6));
            field->setFocus();
            field->selectAll();
            QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
        } else if (action == QLatin1String("clear")) {
            field->clear();
        } else if (action.startsWith(QLatin1String("check:")) || action.startsWith(QLatin1String("click:"))) {
            dialog.findChild<QAbstractButton*>(action.mid(6))->click();
        } else {
            qFatal("unknown dialog action %s", qPrintable(action));
        }
    }
    return dialog.result();
}

}  // namespace SubDialogScript
