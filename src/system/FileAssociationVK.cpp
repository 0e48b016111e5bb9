/*
 * Collects verbs and file extensions, then writes them as registry-style keys below mRegistryKey.
 * AddVerb and AddExtension only fill lists; Register checks them, writes the program's key, links
 * each extension to it and syncs the store. They must therefore be called before Register.
 */
#include "system/FileAssociationVK.h"

#include "system/RegistryStore.h"

void FileAssociationVK::AddVerb(const QString& verb, const QString& command)
{
    // The two lists are parallel: RegisterProgID pairs them by index, so they must always grow
    // together.
    mVerbs.append(verb);
    mVerbCommands.append(command);
}

void FileAssociationVK::AddExtension(const QString& name, const QString& longName, const QString& perceivedType,
                                     const QString& mimeType)
{
    mExt.append({name, longName, perceivedType, mimeType});
}

QString FileAssociationVK::progID() const
{
    // Company "A", product "B" and version 2 give "A.B.2".
    return mCompanyName + u'.' + mProductName + u'.' + QString::number(mVersion);
}

QString FileAssociationVK::childKey(const QString& child) const
{
    return mRegistryKey + u'\\' + child;
}

bool FileAssociationVK::Register()
{
    // Version 0 counts as not set. This check comes before the first write; a failure further down
    // leaves earlier values in place.
    if (mCompanyName.isEmpty() || mProductName.isEmpty() || mVersion == 0 || mExt.isEmpty() || mVerbs.isEmpty()
        || mFriendlyName.isEmpty())
        return false;
    // The program's key goes first, so that no extension refers to one not yet written.
    if (!RegisterProgID())
        return false;
    for (const Extension& e : std::as_const(mExt))
        if (!RegisterExtension(e))
            return false;
    // What was written must reach the file before the desktop is told of the change.
    if (!m_registry.sync())
        return false;
    // Nothing on this desktop reads the store, so there is no one to notify of the change.
    return true;
}

bool FileAssociationVK::RegisterProgID()
{
    if (!m_registry.openKey(mRegistryKey))
        return false;
    const QString id = childKey(progID());
    if (!m_registry.setValue(id, QString(), mFriendlyName))
        return false;
    if (!m_registry.setValue(id + QStringLiteral("\\CurVer"), QString(), progID()))
        return false;
    if (!mDefaultIcon.isEmpty() && !m_registry.setValue(id + QStringLiteral("\\DefaultIcon"), QString(), mDefaultIcon))
        return false;
    const QString shell = id + QStringLiteral("\\shell");
    if (!m_registry.openKey(shell))
        return false;
    for (qsizetype i = 0; i < mVerbs.size(); ++i)
        if (!m_registry.setValue(shell + u'\\' + mVerbs[i] + QStringLiteral("\\command"), QString(), mVerbCommands[i]))
            return false;
    return true;
}

bool FileAssociationVK::RegisterExtension(const Extension& e)
{
    if (!m_registry.openKey(mRegistryKey))
        return false;
    // Each name is a copy, so adding the dot leaves the stored extension unchanged; "txt" and
    // ".txt" lead to the same key.
    for (QString name : {e.name, e.longName}) {
        if (!name.startsWith(u'.'))
            name.prepend(u'.');
        const QString key = childKey(name);
        if (!m_registry.setValue(key, QString(), progID()))
            return false;
        if (!e.perceivedType.isEmpty() && !m_registry.setValue(key, QStringLiteral("PerceivedType"), e.perceivedType))
            return false;
        if (!e.mimeType.isEmpty() && !m_registry.setValue(key, QStringLiteral("ContentType"), e.mimeType))
            return false;
    }
    return true;
}
