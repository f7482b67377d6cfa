/*
 * Runs a plain SMTP server on the loopback address, on a port the kernel picks. The constructor
 * binds and listens, reads the port back, then starts a worker thread running serve(). serve()
 * accepts one connection at a time and hands it to session(), which answers each command and
 * records every received line and every message's data under mutex_. lines() and messages() copy
 * those lists under the same mutex from the test's thread. The destructor sets stopping_, shuts
 * the listening socket down and joins the worker, so it waits for any session in progress to end.
 */
#include "smtptestserver.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Reads one line (up to CRLF) from `fd`; false when the peer closed.
bool readLine(int fd, QByteArray& pending, QByteArray& line) {
    // A line already buffered is returned before reading more; bytes after the CRLF stay in
    // `pending` for the next call, so pipelined commands are not lost.
    for (;;) {
        const qsizetype end = pending.indexOf("\r\n");
        if (end >= 0) {
            line = pending.left(end);
            pending.remove(0, end + 2);
            return true;
        }
        pollfd p{fd, POLLIN, 0};
        // Waits at most 10 s for data; a timeout or a poll error returns false just as a closed
        // peer does, ending the session.
        if (::poll(&p, 1, 10000) <= 0) return false;
        char buffer[65536];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) return false;
        pending.append(buffer, n);
    }
}

// MSG_NOSIGNAL stops a send to a peer that has already gone from raising SIGPIPE in the test
// process.
void say(int fd, const QByteArray& text) {
    const QByteArray bytes = text + "\r\n";
    ::send(fd, bytes.constData(), static_cast<size_t>(bytes.size()), MSG_NOSIGNAL);
}

} // namespace

SmtpTestServer::SmtpTestServer(const Options& options) : options_(options) {
    listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free port; getsockname below reads the chosen one back, so
    // port() is valid before the thread starts.
    address.sin_port = 0;
    ::bind(listen_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listen_, 4);
    socklen_t length = sizeof address;
    ::getsockname(listen_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
}

SmtpTestServer::~SmtpTestServer() {
    // serve() rechecks stopping_ after each poll of at most 100 ms, so join returns once the
    // current session, if any, ends.
    stopping_ = true;
    ::shutdown(listen_, SHUT_RDWR);
    thread_.join();
    ::close(listen_);
}

QList<QByteArray> SmtpTestServer::lines() const {
    const std::lock_guard lock(mutex_);
    return lines_;
}

QList<QByteArray> SmtpTestServer::messages() const {
    const std::lock_guard lock(mutex_);
    return messages_;
}

void SmtpTestServer::serve() {
    while (!stopping_) {
        pollfd p{listen_, POLLIN, 0};
        // The 100 ms timeout bounds how long serve() takes to notice stopping_.
        if (::poll(&p, 1, 100) <= 0) continue;
        const int fd = ::accept(listen_, nullptr, nullptr);
        if (fd < 0) continue;
        ++sessions_;
        session(fd);
        ::close(fd);
    }
}

void SmtpTestServer::session(int fd) {
    QByteArray pending;
    QByteArray line;
    const auto received = [&](const QByteArray& l) {
        const std::lock_guard lock(mutex_);
        lines_ << l;
    };
    say(fd, "220 localhost ESMTP test");
    bool loggedIn = false;
    while (readLine(fd, pending, line)) {
        received(line);
        // Only the first four letters, upper-cased, pick the command, so "ehlo" matches and
        // STARTTLS arrives as "STAR".
        const QByteArray command = line.left(4).toUpper();
        if (command == "EHLO" || command == "HELO") {
            say(fd, "250-localhost");
            if (options_.offerStartTls) say(fd, "250-STARTTLS");
            say(fd, "250-AUTH LOGIN PLAIN");
            say(fd, "250 8BITMIME");
        } else if (line.toUpper().startsWith("AUTH LOGIN")) {
            // The name may come with the command (an initial response).
            QByteArray user = line.mid(11).trimmed();
            // "AUTH LOGIN " is 11 characters, so mid(11) is any initial response; when it is empty
            // the name is asked for with a 334 reply.
            if (user.isEmpty()) {
                say(fd, "334 VXNlcm5hbWU6");
                if (!readLine(fd, pending, user)) return;
                received(user);
            }
            say(fd, "334 UGFzc3dvcmQ6");
            QByteArray password;
            if (!readLine(fd, pending, password)) return;
            received(password);
            // Both values are base64-decoded and compared with the options; a failed login leaves
            // loggedIn false, so MAIL and RCPT then get 530.
            loggedIn = QByteArray::fromBase64(user) == options_.user &&
                       QByteArray::fromBase64(password) == options_.password;
            say(fd, loggedIn ? "235 2.7.0 Authentication successful" : "535 5.7.8 Authentication failed");
        } else if (command == "STAR") {
            say(fd, "454 4.7.0 TLS not available");
        } else if (command == "MAIL" || command == "RCPT") {
            say(fd, loggedIn ? "250 2.1.0 OK" : "530 5.7.0 Authentication required");
        } else if (command == "DATA") {
            say(fd, "354 End data with <CR><LF>.<CR><LF>");
            QByteArray data;
            while (readLine(fd, pending, line)) {
                // A lone "." ends the data; a leading dot is dropped, so "..x" is stored as ".x".
                // If the peer closes first, the data read so far is still stored.
                if (line == ".") break;
                data += (line.startsWith('.') ? line.mid(1) : line) + "\r\n";
            }
            {
                const std::lock_guard lock(mutex_);
                messages_ << data;
            }
            say(fd, "250 2.0.0 queued");
        } else if (command == "QUIT") {
            say(fd, "221 2.0.0 bye");
            return;
        } else {
            say(fd, "502 5.5.2 not implemented");
        }
    }
}
