// SendFileOpening: how openSendFile (SendFile.h) opens a file, a step at a time. Only
// SendFile.cpp and the scheduler of the reads (SendFileReads.h) use it.
//
// Once made it has checked the file and read its first bytes. A file that reports at most
// kSendFileWholeReadBytes and holds more has no true size: it is read on by readPiece()
// while reading() holds, and only such a file's bytes count in sendFileBytesHeld(), the
// program-wide bound. Any other file (a regular file with its true size, or one whose whole
// content came with the first read) never needs the bound's room: it is taken whatever the
// other files hold.
//
//   SendFileOpening opening(path, maxBytes, true);
//   while (opening.reading()) opening.readPiece(bytes, ms);   // in turns: SendFileReads.h
//   SendFileRead result = opening.result();   // on Ok: opening.take() makes the SendFile
#pragma once

#include "files/SendFileHeld.h"

#include <QString>
#include <sys/stat.h>
#include <sys/types.h>

class SendFileOpening {
public:
    // Every read asks for this many bytes: some files under /proc take only whole records.
    static constexpr qint64 kReadBytes = 64 * 1024;

    // `keep`: hold the bytes read, for a SendFile; without it only the outcome is made.
    SendFileOpening(const QString& path, qint64 maxBytes, bool keep);
    ~SendFileOpening();
    SendFileOpening(const SendFileOpening&) = delete;
    SendFileOpening& operator=(const SendFileOpening&) = delete;

    // A file without a true size has more to read.
    bool reading() const { return m_reading; }
    // Bytes read so far (also those past the limit, which are not kept).
    qint64 bytesRead() const { return m_read; }
    // What it holds of sendFileBytesHeld(), and the most it may come to hold.
    qint64 held() const { return m_content.held(); }
    qint64 mostHeld() const;
    // Reads on: `bytes` or more (less than kReadBytes more), or for `ms`, or to its end.
    void readPiece(qint64 bytes, qint64 ms);
    // Stops reading with `refusal` as the outcome; what was read is freed at once.
    void refuse(SendFileRead refusal);
    // The outcome. A file still being read is taken as it stands when its bytes are not kept
    // (its length is found when it is sent), and is NotOpened when they are: it is never
    // read to its end here.
    SendFileRead result() const;
    // On NotRegular: what it is (st_mode).
    mode_t type() const { return m_type; }
    // It reported less than it held (TooLarge: past the limit).
    bool noTrueSize() const { return m_noTrueSize; }

    // What a SendFile is made of, taken on Ok when the bytes are kept: the descriptor of a
    // streamed file (-1 for a held one) and the bytes of a held one leave the opening.
    struct Taken {
        int fd = -1;
        struct stat opened {};
        QString path;
        qint64 size = 0;
        SendFileBytes content;
        bool held = false;
    };
    Taken take();

private:
    void measured(qint64 size);
    void closeFd();

    QString m_path;
    qint64 m_maxBytes;
    bool m_keep;
    int m_fd = -1;
    struct stat m_st {};
    SendFileBytes m_content;
    qint64 m_size = 0;  // bytes of the file (those read, while reading)
    qint64 m_read = 0;
    SendFileRead m_result = SendFileRead::NotOpened;
    mode_t m_type = 0;
    bool m_reading = false;
    bool m_held = false;
    bool m_noTrueSize = false;  // it held more than it reported
};
