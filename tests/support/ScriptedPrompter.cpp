#include "ScriptedPrompter.h"

std::optional<QVariant> ScriptedPrompter::next(const QString& question)
{
    m_questions << question;
    if (m_answers.empty()) {
        m_unexpected << question;
        return std::nullopt;
    }
    QVariant v = m_answers.front();
    m_answers.pop_front();
    return v;
}

int ScriptedPrompter::message(const Message& m)
{
    m_messages << m;
    const auto answer = next(QStringLiteral("message: ") + m.text);
    if (!answer)
        return m.defaultButton;
    if (answer->typeId() == QMetaType::Int)
        return answer->toInt();
    const int index = int(m.buttons.indexOf(answer->toString()));
    if (index < 0)
        m_unexpected << QStringLiteral("no button \"%1\" in: %2").arg(answer->toString(), m.text);
    return index;
}

QString ScriptedPrompter::openFile(const FileRequest& r)
{
    m_fileRequests << r;
    return next(QStringLiteral("open file: ") + r.title).value_or(QVariant()).toString();
}

QStringList ScriptedPrompter::openFiles(const FileRequest& r)
{
    m_fileRequests << r;
    const QVariant v = next(QStringLiteral("open files: ") + r.title).value_or(QVariant());
    return v.typeId() == QMetaType::QStringList ? v.toStringList() : QStringList(v.toString());
}

QString ScriptedPrompter::saveFile(const FileRequest& r)
{
    m_fileRequests << r;
    return next(QStringLiteral("save file: ") + r.title).value_or(QVariant()).toString();
}

QString ScriptedPrompter::selectFolder(const FileRequest& r)
{
    m_fileRequests << r;
    return next(QStringLiteral("select folder: ") + r.title).value_or(QVariant()).toString();
}

std::optional<QColor> ScriptedPrompter::selectColor(const QColor&, const QString& title, QWidget*)
{
    const QVariant v = next(QStringLiteral("select color: ") + title).value_or(QVariant());
    if (!v.isValid())
        return std::nullopt;
    return v.value<QColor>();
}

std::optional<QFont> ScriptedPrompter::selectFont(const QFont&, const QString& title, QWidget*)
{
    const QVariant v = next(QStringLiteral("select font: ") + title).value_or(QVariant());
    if (!v.isValid())
        return std::nullopt;
    return v.value<QFont>();
}

int ScriptedPrompter::runModal(QDialog& dialog)
{
    m_questions << QStringLiteral("modal: ") + dialog.objectName();
    if (m_modalHandlers.empty()) {
        m_unexpected << QStringLiteral("modal: ") + dialog.objectName();
        return QDialog::Rejected;
    }
    auto handler = std::move(m_modalHandlers.front());
    m_modalHandlers.pop_front();
    return handler(dialog);
}
