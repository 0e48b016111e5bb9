// SoundPlayer: plays one of the program's WAV sounds by file path. No sound server is a
// silent no-op, never an error.
#pragma once

#include <QString>

class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    virtual void play(const QString& wavPath) = 0;
};

// libcanberra; the context is made on first use and kept.
class RealSoundPlayer final : public SoundPlayer {
public:
    ~RealSoundPlayer() override;
    void play(const QString& wavPath) override;

private:
    struct ca_context* m_context = nullptr;
    bool m_failed = false;
};
