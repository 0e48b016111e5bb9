// Sound: one of the program's WAV sounds, found among the run-time resources. Playing it
// goes through the SoundPlayer seam, which is silent without a sound server.
#pragma once

#include <QString>
#include <memory>

class Sound;
using SoundPtr = std::shared_ptr<const Sound>;

class Sound {
public:
    explicit Sound(QString path) : m_path(std::move(path)) {}

    // None unless the file holds a RIFF/WAVE header.
    static SoundPtr open(const QString& path);

    QString path() const { return m_path; }
    void play() const;

private:
    QString m_path;
};
