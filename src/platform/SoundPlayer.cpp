/*
 * Plays sound files through libcanberra, bound at run time with dlopen so that a machine without
 * the library stays silent. The first play() resolves the functions and makes a context, and later
 * calls reuse both. A failure at that stage is remembered, and this player does not try again.
 */
#include "platform/SoundPlayer.h"

#include <canberra.h>
#include <dlfcn.h>

namespace {

// libcanberra (with its sound-file and database libraries) is loaded at the first sound,
// not at every start.
struct Canberra {
    decltype(&ca_context_create) create = nullptr;
    decltype(&ca_context_destroy) destroy = nullptr;
    decltype(&ca_context_change_props) changeProps = nullptr;
    decltype(&ca_context_play) play = nullptr;
};

const Canberra* canberra()
{
    static const Canberra loaded = [] {
        Canberra c;
        void* library = dlopen("libcanberra.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return c;
        c.create = reinterpret_cast<decltype(c.create)>(dlsym(library, "ca_context_create"));
        c.destroy = reinterpret_cast<decltype(c.destroy)>(dlsym(library, "ca_context_destroy"));
        c.changeProps = reinterpret_cast<decltype(c.changeProps)>(dlsym(library, "ca_context_change_props"));
        c.play = reinterpret_cast<decltype(c.play)>(dlsym(library, "ca_context_play"));
        // All four or none: after a partial load the reset leaves create null, the one pointer
        // tested below.
        if (!c.create || !c.destroy || !c.changeProps || !c.play)
            c = Canberra{};
        return c;
    }();
    return loaded.create ? &loaded : nullptr;
}

}  // namespace

RealSoundPlayer::~RealSoundPlayer()
{
    // A context exists only if the library loaded, so canberra() is not null here.
    if (m_context)
        canberra()->destroy(m_context);
}

void RealSoundPlayer::play(const QString& wavPath)
{
    if (m_failed)
        return;
    if (!m_context) {
        const Canberra* ca = canberra();
        if (!ca || ca->create(&m_context) != CA_SUCCESS) {
            m_context = nullptr;
            m_failed = true;
            return;
        }
        ca->changeProps(m_context, CA_PROP_APPLICATION_NAME, "Quillmar", nullptr);
    }
    // A named local keeps the encoded bytes alive until the call below returns.
    const QByteArray path = wavPath.toLocal8Bit();
    // Fails quietly when there is no sound server or device.
    canberra()->play(m_context, 0, CA_PROP_MEDIA_FILENAME, path.constData(), nullptr);
}
