/*
 * Puts a wrapper theme in QGuiApplicationPrivate::platform_theme, where Qt looks for native
 * dialogs, and puts the old pointer back at the end. For a file dialog the wrapper creates a
 * Chooser, which notes its options in show() and takes the test's answer in exec(). The state, the
 * wrapper and the saved pointer are globals of this file, so only one DesktopFileChooser may live
 * at a time.
 */
#include "DesktopFileChooser.h"

#include <QUrl>
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformdialoghelper.h>
#include <qpa/qplatformtheme.h>

#include <memory>

namespace {

struct State {
    DesktopFileChooser::Kind kind = DesktopFileChooser::None;
    QStringList answer;
    QList<DesktopFileChooser::Shown> shown;
};

class Chooser final : public QPlatformFileDialogHelper {
public:
    explicit Chooser(State& state) : m_state(state) {}

    bool defaultNameFilterDisables() const override { return false; }
    void setDirectory(const QUrl& directory) override { m_directory = directory; }
    QUrl directory() const override { return m_directory; }
    void selectFile(const QUrl& file) override { m_selected = {file}; }
    QList<QUrl> selectedFiles() const override { return m_selected; }
    void setFilter() override {}
    void selectNameFilter(const QString& filter) override { m_nameFilter = filter; }
    QString selectedNameFilter() const override { return m_nameFilter; }

    bool show(Qt::WindowFlags, Qt::WindowModality, QWindow* parent) override
    {
        // Refused before anything is noted, so shown() lists only choosers that did show.
        if (m_state.kind == DesktopFileChooser::FailsToShow)
            return false;
        const QSharedPointer<QFileDialogOptions> o = options();
        DesktopFileChooser::Shown s;
        s.title = o->windowTitle();
        // Without this test Qt's default label would be noted as if the program had set it.
        if (o->isLabelExplicitlySet(QFileDialogOptions::Accept))
            s.acceptLabel = o->labelText(QFileDialogOptions::Accept);
        s.directory = o->initialDirectory().toLocalFile();
        s.save = o->acceptMode() == QFileDialogOptions::AcceptSave;
        // Both folder modes count, as DirectoryOnly is the older way to ask for the same thing.
        s.folders = o->fileMode() == QFileDialogOptions::Directory || o->fileMode() == QFileDialogOptions::DirectoryOnly;
        s.several = o->fileMode() == QFileDialogOptions::ExistingFiles;
        s.parent = parent;
        m_state.shown << s;
        return true;
    }

    // A desktop's chooser runs until the person chooses; this one answers at once.
    void exec() override
    {
        // Drops what selectFile() preselected, so that the result is the test's answer alone.
        m_selected.clear();
        for (const QString& file : std::as_const(m_state.answer))
            m_selected << QUrl::fromLocalFile(file);
        // An answer serves one chooser: after answer({"/tmp/a.txt"}), the first exec() accepts
        // with that file and a second one rejects. The signal comes last because its receivers may
        // read selectedFiles().
        m_state.answer.clear();
        if (m_selected.isEmpty())
            emit reject();
        else
            emit accept();
    }

    void hide() override {}

private:
    State& m_state;
    QUrl m_directory;
    QList<QUrl> m_selected;
    QString m_nameFilter;
};

// The platform's theme, but for the file chooser.
class Theme final : public QPlatformTheme {
public:
    Theme(QPlatformTheme* platform, State& state) : m_platform(platform), m_state(state) {}

    bool usePlatformNativeDialog(DialogType type) const override
    {
        // FailsToShow also says yes here; its refusal comes later, from Chooser::show(), which is
        // what makes Qt fall back.
        if (type == FileDialog)
            return m_state.kind != DesktopFileChooser::None;
        return m_platform && m_platform->usePlatformNativeDialog(type);
    }

    QPlatformDialogHelper* createPlatformDialogHelper(DialogType type) const override
    {
        if (type == FileDialog)
            return m_state.kind != DesktopFileChooser::None ? new Chooser(m_state) : nullptr;
        return m_platform ? m_platform->createPlatformDialogHelper(type) : nullptr;
    }

    const QPalette* palette(Palette type) const override
    {
        // The platform may have no theme at all; the base class then gives Qt's defaults, here and
        // in the methods below.
        return m_platform ? m_platform->palette(type) : QPlatformTheme::palette(type);
    }
    const QFont* font(Font type) const override { return m_platform ? m_platform->font(type) : QPlatformTheme::font(type); }
    QVariant themeHint(ThemeHint hint) const override
    {
        return m_platform ? m_platform->themeHint(hint) : QPlatformTheme::themeHint(hint);
    }
    QPixmap standardPixmap(StandardPixmap sp, const QSizeF& size) const override
    {
        return m_platform ? m_platform->standardPixmap(sp, size) : QPlatformTheme::standardPixmap(sp, size);
    }
    QIcon fileIcon(const QFileInfo& info, QPlatformTheme::IconOptions options) const override
    {
        return m_platform ? m_platform->fileIcon(info, options) : QPlatformTheme::fileIcon(info, options);
    }

private:
    QPlatformTheme* m_platform;
    State& m_state;
};

// The theme and its choosers hold references to this one object, so a chooser deleted after the
// theme still refers to something that exists.
State g_state;
std::unique_ptr<Theme> g_theme;
QPlatformTheme* g_platform = nullptr;

}  // namespace

DesktopFileChooser::DesktopFileChooser(Kind kind)
{
    // Assigned in place, which clears the answer and the record left by an earlier object.
    g_state = State{kind, {}, {}};
    // Must be read before the swap below, since the wrapper forwards to it and the destructor
    // restores it.
    g_platform = QGuiApplicationPrivate::platform_theme;
    g_theme = std::make_unique<Theme>(g_platform, g_state);
    QGuiApplicationPrivate::platform_theme = g_theme.get();
}

DesktopFileChooser::~DesktopFileChooser()
{
    // Restored before the wrapper is deleted, or Qt would be left with a dangling pointer.
    QGuiApplicationPrivate::platform_theme = g_platform;
    g_theme.reset();
}

void DesktopFileChooser::answer(const QStringList& files)
{
    // Replaces an answer not yet used; answers do not queue up.
    g_state.answer = files;
}

QList<DesktopFileChooser::Shown> DesktopFileChooser::shown() const
{
    return g_state.shown;
}
