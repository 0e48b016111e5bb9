// SoundPlayer: plays one of the program's WAV sounds by file path. No sound server is a
// silent no-op, never an error.
#pragma once

#include <QString>

class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    virtual void play(const QString& wavPath) = 0;
};

// libcanberra, loaded and its context made at the first sound, then kept; no library is
// silence too.
class RealSoundPlayer final : public SoundPlayer {
public:
    ~RealSoundPlayer() override;
    void play(const QString& wavPath) override;

private:
    struct ca_context* m_context = nullptr;
    bool m_failed = false;
};
