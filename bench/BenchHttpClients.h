// HTTP clients of the real program written in C++, so that they cost little beside it: every
// client a non-blocking connection of its own on 127.0.0.1, served by a few threads (each an
// epoll loop, held off the program's processor), every answer read into one buffer of its
// thread. A client's request goes out at once, or part of it a piece at a time (a head 16
// bytes a millisecond, a body a byte a second); once answered, it asks again on a new
// connection at once, after a pause, or not at all. The owner asks on a thread of its own, a
// request on a new connection each time, and each answer is timed.
//
//   bench::HttpCrowd crowd(port, {group}, 3, programCpu);
//   ... bench::HttpCrowd::Counts before = crowd.counts(0);
#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace bench {

// A POST of `form` to 127.0.0.1, its head padded with header lines of `lineBytes` (the last
// one shorter) to `headBytes` when that is larger than the head would be.
QByteArray httpPost(const QByteArray& form, qsizetype headBytes = 0, qsizetype lineBytes = 100);
// The whole answer to `request` on a new connection to 127.0.0.1:port, read to the server's
// end; empty when the connection failed or nothing came within timeoutMs.
QByteArray httpAsk(quint16 port, const QByteArray& request, int timeoutMs);
// The text of an answer's "<pre>" block.
QByteArray httpResponseText(const QByteArray& answer);
// Asks `form` until the server answers 200 (it may not listen yet), at most timeoutMs; the
// answer, or empty.
QByteArray httpFirstAnswer(quint16 port, const QByteArray& form, int timeoutMs);
// Holds the calling thread to every online processor but `cpu` (none when it is < 0).
void avoidCpu(int cpu);
// A thread's processor time, in seconds.
double threadCpuSeconds(std::thread& thread);

// Clients that send the same request.
struct HttpClientGroup {
    QByteArray request;
    int clients = 0;
    // The bytes [pacedFrom, pacedTo) of the request go out `pieceBytes` at a time, one piece
    // every pieceEveryNs (each client's first at a point of its own within that time); the
    // rest at once.
    qsizetype pacedFrom = 0;
    qsizetype pacedTo = 0;
    qsizetype pieceBytes = 1;
    qint64 pieceEveryNs = 0;
    // Once answered, the client asks again on a new connection after againNs (0: at once;
    // < 0: never).
    qint64 againNs = 0;
    // A whole answer: "HTTP/1.1 200" and exactly this many bytes (0: any length).
    qint64 wholeBytes = 0;
};

class HttpCrowd {
public:
    // Counts of a group since the crowd began.
    struct Counts {
        qint64 whole = 0;  // whole answers
        qint64 busy = 0;  // 503
        qint64 other = 0;  // anything else: another answer, one cut short, none, a refused connect
        qint64 pacedBytes = 0;  // paced bytes sent
        qint64 inPlace = 0;  // clients now sending their paced bytes
    };

    HttpCrowd(quint16 port, std::vector<HttpClientGroup> groups, int threads, int programCpu);
    ~HttpCrowd();  // closes every connection
    HttpCrowd(const HttpCrowd&) = delete;
    HttpCrowd& operator=(const HttpCrowd&) = delete;

    Counts counts(int group) const;
    // Each thread's processor time, in seconds.
    std::vector<double> threadCpuSeconds();
    // Failures of the clients' own (a socket or its registration refused): should be none.
    qint64 ownFailures() const;

    struct Worker;

private:
    std::vector<HttpClientGroup> m_groups;
    std::atomic<bool> m_stop{false};
    std::vector<std::unique_ptr<Worker>> m_workers;
};

// The owner's requests: `request` on a new connection every `everyMs` (after the last answer),
// from a thread of its own held off the program's processor, until destroyed. An answer is
// good when it holds `expected`; a request with no whole answer within 30 s fails.
class HttpOwner {
public:
    HttpOwner(quint16 port, QByteArray request, QByteArray expected, int everyMs, int programCpu);
    ~HttpOwner();
    HttpOwner(const HttpOwner&) = delete;
    HttpOwner& operator=(const HttpOwner&) = delete;

    struct Figures {
        int asked = 0;
        int failed = 0;
        double medianMs = 0;
        double worstMs = 0;
    };
    // The requests begun from fromNs to toNs (bench::monotonicNs()).
    Figures between(qint64 fromNs, qint64 toNs);

private:
    struct Answer {
        qint64 startNs;
        double ms;
        bool good;
    };
    std::atomic<bool> m_stop{false};
    std::atomic<qint64> m_pendingNs{0};  // when the request still waiting began; 0: none
    std::mutex m_lock;
    std::vector<Answer> m_answers;
    std::thread m_thread;
};

}  // namespace bench
