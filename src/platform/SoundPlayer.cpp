#include "platform/SoundPlayer.h"

#include <canberra.h>

RealSoundPlayer::~RealSoundPlayer()
{
    if (m_context)
        ca_context_destroy(m_context);
}

void RealSoundPlayer::play(const QString& wavPath)
{
    if (m_failed)
        return;
    if (!m_context) {
        if (ca_context_create(&m_context) != CA_SUCCESS) {
            m_context = nullptr;
            m_failed = true;
            return;
        }
        ca_context_change_props(m_context, CA_PROP_APPLICATION_NAME, "Quillmar", nullptr);
    }
    const QByteArray path = wavPath.toLocal8Bit();
    // Fails quietly when there is no sound server or device.
    ca_context_play(m_context, 0, CA_PROP_MEDIA_FILENAME, path.constData(), nullptr);
}
