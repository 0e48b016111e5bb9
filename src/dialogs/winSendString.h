// winSendString: a modeless window that sends a string, typed as text or as hex bytes, to
// one terminal window's connection, as often as wanted. It enters itself in the terminal's
// SendStringWindows when made and leaves the list when it closes; the terminal closes it
// when the terminal closes. Every 100 ms its title and Send button follow the terminal, and
// at once when Send is pressed (a click or Shift+Return), so a press just after the
// connection opened is not lost to a button still shown disabled.
//
//   auto* w = new winSendString(terminal);   // registered, titled, built
//   w->show();
#pragma once

#include <QByteArray>
#include <QPointer>
#include <QWidget>

class HexEntryField;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTimer;
class DialogTerminal;

class winSendString : public QWidget {
    Q_OBJECT
public:
    explicit winSendString(QWidget* terminal);
    ~winSendString() override;

    QPointer<QWidget> mWinTerm;  // the terminal window

    QTimer* ConnectionTimer() const { return m_timer; }
    QPlainTextEdit* txtSendData() const { return m_field; }
    QPushButton* cmdSend() const { return m_send; }
    QRadioButton* radioStringFormat(int index) const;
    HexEntryField* entry() const { return m_entry; }

    void UpdateWindow();
    // The field's text with its line endings turned into the terminal's Enter sequence.
    QByteArray GetSendData() const;
    Q_INVOKABLE void ApplyPreferences();  // the terminal calls it by name
    void cmdSend_Action();
    bool _FileCloseWindow_Action();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The terminal window; null once it has gone or is being destroyed.
    DialogTerminal* terminal() const;
    void Event_Open();

    QTimer* m_timer = nullptr;
    QPlainTextEdit* m_field = nullptr;
    QPushButton* m_send = nullptr;
    QRadioButton* m_plain = nullptr;
    QRadioButton* m_hex = nullptr;
    HexEntryField* m_entry = nullptr;
};
