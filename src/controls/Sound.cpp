/*
 * Only the first twelve bytes are read here, to tell a WAVE file from anything else; the Sound
 * keeps just the path, which play() hands to the player.
 */
#include "controls/Sound.h"

#include "platform/Seams.h"
#include "platform/SoundPlayer.h"

#include <QFile>

SoundPtr Sound::open(const QString& path)
{
    if (path.isEmpty())
        return nullptr;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return nullptr;
    const QByteArray head = f.read(12);
    if (head.size() < 12 || !head.startsWith("RIFF") || head.mid(8, 4) != "WAVE")
        return nullptr;
    return std::make_shared<const Sound>(path);
}

void Sound::play() const
{
    seams().soundPlayer().play(m_path);
}
