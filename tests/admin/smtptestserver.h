#pragma once

#include <QByteArray>
#include <QList>
#include <atomic>
#include <mutex>
#include <thread>

// A small SMTP server on 127.0.0.1 for the mail tests: it speaks plain SMTP
// on a worker thread, offers AUTH LOGIN (and STARTTLS when told, which it
// then refuses to start), checks the login against what it was given, and
// keeps every line it received and every message's data. Sessions are
// served one after another until it goes.
class SmtpTestServer {
public:
    struct Options {
        QByteArray user;
        QByteArray password;
        bool offerStartTls = false;
    };
    explicit SmtpTestServer(const Options& options);
    ~SmtpTestServer();
    SmtpTestServer(const SmtpTestServer&) = delete;
    SmtpTestServer& operator=(const SmtpTestServer&) = delete;

    int port() const { return port_; }
    // Every line received, in order, without its line end.
    QList<QByteArray> lines() const;
    // The data of each message accepted (what came after DATA, without the
    // final "."), dot-stuffing undone.
    QList<QByteArray> messages() const;
    int sessions() const { return sessions_.load(); }

private:
    void serve();
    void session(int fd);

    Options options_;
    int listen_ = -1;
    int port_ = 0;
    std::atomic_bool stopping_{false};
    std::atomic_int sessions_{0};
    mutable std::mutex mutex_;
    QList<QByteArray> lines_;
    QList<QByteArray> messages_;
    std::thread thread_;
};
