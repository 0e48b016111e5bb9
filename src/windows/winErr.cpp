#include "windows/winErr.h"

#include "platform/Prompter.h"
#include "platform/Seams.h"
#include "system/SystemModule.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

winErr::winErr(const QStringList& info, const QStringList& stack, QWidget* parent)
    : QDialog(parent), m_infoLines(info), m_stackLines(stack)
{
    setWindowTitle(QStringLiteral("Quillmar - Crash Report"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Quillmar has encountered a problem and needs to close."), this));
    m_info = new QListWidget(this);
    m_info->addItems(info + stack);
    layout->addWidget(m_info, 1);
    auto* form = new QFormLayout;
    m_email = new QLineEdit(this);
    m_comments = new QPlainTextEdit(this);
    m_comments->setMaximumHeight(80);
    form->addRow(QStringLiteral("Email:"), m_email);
    form->addRow(QStringLiteral("Comments:"), m_comments);
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* send = buttons->addButton(QStringLiteral("Send Report"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Close"), QDialogButtonBox::RejectRole);
    connect(send, &QPushButton::clicked, this, [this] {
        SendReport();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(520, 420);
}

void winErr::SendReport()
{
    QStringList contact{QStringLiteral("Email: ") + m_email->text().trimmed()};
    const QString comments = m_comments->toPlainText().trimmed();
    if (!comments.isEmpty())
        contact << QStringLiteral("Comments: ") + comments;
    SystemModule::SendFeedback(QStringLiteral("Quillmar Crash Report"), contact, m_infoLines, m_stackLines);
}

void winErr::ShowError(const QStringList& info, const QStringList& stack)
{
    winErr w(info, stack);
    seams().prompter().runModal(w);
}
