// FileAssociationVK: registers a document type: a program identifier ("Company.Product.N")
// with its description, icon and shell verbs, and the file extensions that point to it,
// written under one root key of the registry store (system/RegistryStore.h). Fill it in,
// set the root, call Register(); a false result means incomplete data or a root that refused
// access, and the caller may try the next root. Nothing is rolled back.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class RegistryStore;

class FileAssociationVK {
public:
    explicit FileAssociationVK(RegistryStore& registry) : m_registry(registry) {}

    void AddVerb(const QString& verb, const QString& command);
    void AddExtension(const QString& name, const QString& longName, const QString& perceivedType, const QString& mimeType);

    QString CompanyName() const { return mCompanyName; }
    void setCompanyName(const QString& v) { mCompanyName = v; }
    QString ProductName() const { return mProductName; }
    void setProductName(const QString& v) { mProductName = v; }
    QString FriendlyName() const { return mFriendlyName; }
    void setFriendlyName(const QString& v) { mFriendlyName = v; }
    qint64 Version() const { return mVersion; }
    void setVersion(qint64 v) { mVersion = v; }
    QString IconPath() const { return mDefaultIcon; }
    void setIconPath(const QString& v) { mDefaultIcon = v; }
    QString RegistryKey() const { return mRegistryKey; }
    void setRegistryKey(const QString& v) { mRegistryKey = v; }

    // "Company.Product.Version"
    QString progID() const;

    bool Register();

private:
    struct Extension {
        QString name, longName, perceivedType, mimeType;
    };
    bool RegisterProgID();
    bool RegisterExtension(const Extension& e);
    QString childKey(const QString& child) const;

    RegistryStore& m_registry;
    QStringList mVerbs;
    QStringList mVerbCommands;
    QString mCompanyName;
    QString mProductName;
    qint64 mVersion = 0;
    QString mFriendlyName;
    QString mDefaultIcon;
    QList<Extension> mExt;
    QString mRegistryKey = QStringLiteral("HKEY_CLASSES_ROOT");
};
