#include "ScriptedPrompter.h"

#include <QMenu>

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

namespace {

void describeMenu(const QMenu& menu, const QString& indent, QStringList& out)
{
    for (QAction* a : menu.actions()) {
        if (a->isSeparator()) {
            out << indent + QStringLiteral("-");
            continue;
        }
        QString line = indent;
        if (!a->isEnabled())
            line += QStringLiteral("(off) ");
        if (a->isChecked())
            line += QStringLiteral("[x] ");
        out << line + a->text();
        if (QMenu* sub = a->menu())
            describeMenu(*sub, indent + QStringLiteral("  "), out);
    }
}

QAction* findMenuEntry(const QMenu& menu, const QStringList& path)
{
    const QMenu* at = &menu;
    for (qsizetype i = 0; i < path.size(); ++i) {
        QAction* found = nullptr;
        for (QAction* a : at->actions())
            if (!a->isSeparator() && a->text() == path.at(i))
                found = a;
        if (!found)
            return nullptr;
        if (i == path.size() - 1)
            return found;
        at = found->menu();
        if (!at)
            return nullptr;
    }
    return nullptr;
}

}  // namespace

void ScriptedPrompter::answerMenu(const QString& path)
{
    m_menuHandlers.push_back([path](QMenu& menu) -> QAction* {
        if (path.isEmpty())
            return nullptr;
        QAction* a = findMenuEntry(menu, path.split(QLatin1Char('/')));
        return a && a->isEnabled() ? a : nullptr;
    });
}

QAction* ScriptedPrompter::popupMenu(QMenu& menu, const QPoint&)
{
    m_lastMenu.clear();
    describeMenu(menu, QString(), m_lastMenu);
    m_questions << QStringLiteral("menu");
    if (m_menuHandlers.empty()) {
        m_unexpected << QStringLiteral("menu");
        return nullptr;
    }
    auto handler = std::move(m_menuHandlers.front());
    m_menuHandlers.pop_front();
    return handler(menu);
}
