// debug: the developer's log window. Values are appended as lines with print(); log() also
// appends them to "debug.txt" in the working folder, which is deleted when the window opens.
// There is at most one window; instance() creates and shows it on first use.
//
//   debug::instance()->print(42);
#pragma once

#include <QVariant>
#include <QWidget>

class QPlainTextEdit;
class QPushButton;

class debug : public QWidget {
    Q_OBJECT
public:
    static debug* instance();
    ~debug() override;

    void print(const QVariant& value);
    // Throws std::runtime_error when "debug.txt" cannot be written (the line is shown already).
    void log(const QVariant& value);
    static QString Convert(const QVariant& value);
    void SelectAll();
    void clear();
    QString CallStack() const;
    bool _EditSelectAll_Action();

    static QString logFile();
    QPlainTextEdit* txtDebug() const { return m_text; }
    QPushButton* BevelButton1() const { return m_selectAll; }
    QPushButton* BevelButton2() const { return m_clear; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    debug();
    void Event_Open();

    QPlainTextEdit* m_text = nullptr;
    QPushButton* m_selectAll = nullptr;
    QPushButton* m_clear = nullptr;
};
