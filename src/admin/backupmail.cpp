/*
 * Holds the SMTP account settings and sends a backup file as a mail attachment through libcurl.
 * MailServer keeps host, port, user and the plain-connection switch in the SysSetup ini file; the
 * password goes, scrambled, into a separate per-user file keyed by a hash of host and user. send
 * checks its inputs, may probe whether STARTTLS is needed, and compresses the backup into a
 * temporary file. It then builds the MIME headers in memory and streams the attachment through
 * MessageSource while libcurl uploads. Failures come back as text for the user, and success as an
 * empty string.
 */
#include "backupmail.h"

#include "inifile.h"
#include "privatefiles.h"
#include "zipx.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QUuid>
#include <algorithm>
#include <cstring>
#include <curl/curl.h>
#include <mutex>
#include <unistd.h>

// ---------------------------------------------------------------- settings

namespace {

const QString kServerSection = QStringLiteral("F_MailServer");
const QString kPasswordSection = QStringLiteral("passwords");

// The key of an account's password in the password file.
QString accountKey(const QString& host, const QString& user) {
    // Host and user are trimmed and lower-cased before hashing, so "Mail.X.com" and "mail.x.com "
    // give one key; the newline keeps host and user apart, and the hex hash keeps the raw names
    // out of the file.
    const QByteArray account =
        (host.trimmed().toLower() + QLatin1Char('\n') + user.trimmed().toLower()).toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(account, QCryptographicHash::Sha256).toHex());
}

// The password file is what keeps the password from others: it and its
// folder are the user's own. It is scrambled besides, with a key made of the
// computer's identity, so that a copy of the file read elsewhere (a backup
// of the home folder) does not show it. That is no encryption against
// someone who can read this computer's files as the user.
QByteArray keyStream(const QByteArray& salt, qsizetype length) {
    // The key mixes the machine-id contents (empty when that file cannot be read) with the numeric
    // user id, so the same file read on another machine or as another user yields a different
    // stream.
    QByteArray machine;
    QFile id(QStringLiteral("/etc/machine-id"));
    if (id.open(QIODevice::ReadOnly)) machine = id.readAll().trimmed();
    machine += QByteArray::number(static_cast<qulonglong>(::getuid()));
    QByteArray stream;
    // Each 32-byte SHA-256 block hashes salt, machine and block number; blocks are appended until
    // the length is reached, then the surplus is cut. For example, 40 bytes takes blocks 0 and 1
    // (64 bytes) and keeps the first 40.
    for (quint32 block = 0; stream.size() < length; ++block) {
        QCryptographicHash h(QCryptographicHash::Sha256);
        h.addData(salt);
        h.addData(machine);
        h.addData(QByteArray::number(block));
        stream += h.result();
    }
    return stream.left(length);
}

QString scramble(const QString& password) {
    // Sixteen random bytes make each save's output differ even for the same password; unscramble
    // takes them back from the front of the decoded data.
    QByteArray salt(16, '\0');
    for (char& c : salt)
        c = static_cast<char>(QRandomGenerator::system()->bounded(256));
    QByteArray data = password.toUtf8();
    const QByteArray key = keyStream(salt, data.size());
    for (qsizetype i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(data[i] ^ key[i]);
    return QString::fromLatin1((salt + data).toBase64());
}

QString unscramble(const QString& stored) {
    const QByteArray raw = QByteArray::fromBase64(stored.toLatin1());
    // Data too short to hold the salt yields an empty password.
    if (raw.size() < 16) return {};
    const QByteArray salt = raw.left(16);
    QByteArray data = raw.mid(16);
    const QByteArray key = keyStream(salt, data.size());
    for (qsizetype i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(data[i] ^ key[i]);
    return QString::fromUtf8(data);
}

} // namespace

QString MailServer::passwordFile() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (folder.isEmpty()) folder = QDir::homePath() + QStringLiteral("/.config");
    return folder + QStringLiteral("/partshop/mail-passwords");
}

MailServer MailServer::load() {
    MailServer s;
    const IniFile ini(IniFile::sysSetupPath());
    s.host = ini.readString(kServerSection, QStringLiteral("SmtpHost"));
    s.port = ini.readInteger(kServerSection, QStringLiteral("SmtpPort"), 25);
    s.user = ini.readString(kServerSection, QStringLiteral("SmtpUser"));
    s.allowPlain = ini.readBool(kServerSection, QStringLiteral("SmtpPlain"), false);
    const IniFile secrets(passwordFile());
    const QString stored = secrets.readString(kPasswordSection, accountKey(s.host, s.user));
    // The password is looked up under the key of the host and user just read, so changing either
    // in the ini file leaves the old password unused.
    if (!stored.isEmpty()) s.password = unscramble(stored);
    return s;
}

bool MailServer::save() const {
    IniFile ini(IniFile::sysSetupPath());
    ini.writeString(kServerSection, QStringLiteral("SmtpHost"), host.trimmed());
    ini.writeInteger(kServerSection, QStringLiteral("SmtpPort"), port);
    ini.writeString(kServerSection, QStringLiteral("SmtpUser"), user.trimmed());
    ini.writeBool(kServerSection, QStringLiteral("SmtpPlain"), allowPlain);
    bool ok = ini.save();
    // An empty password leaves the password file alone, so any saved password stays. A folder that
    // cannot be made returns false, but by then the ini file has already been saved.
    if (!password.isEmpty()) {
        const QString file = passwordFile();
        if (!PrivateFiles::makeFolder(QFileInfo(file).absolutePath())) return false;
        IniFile secrets(file);
        secrets.writeString(kPasswordSection, accountKey(host, user), scramble(password));
        // Each step runs even after an earlier one failed; ok stays false once any step has
        // failed.
        ok = secrets.save() && ok;
        ok = PrivateFiles::restrict(file) && ok;
    }
    return ok;
}

// ---------------------------------------------------------------- the message

namespace BackupMail {

namespace {

constexpr int kLine = 76;            // base64 characters per line
// 57 bytes encode to exactly 76 base64 characters, so each chunk ends on a line boundary, and only
// the file's last chunk can carry padding.
constexpr qint64 kChunk = 57 * 1024; // bytes read at once: 1024 whole lines
constexpr int kMaxEncodedWord = 75;  // RFC 2047

bool isPlainAscii(const QString& text) {
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e) return false;
    return true;
}

QByteArray base64Lines(const QByteArray& data) {
    const QByteArray encoded = data.toBase64();
    QByteArray out;
    out.reserve(encoded.size() + encoded.size() / kLine * 2 + 2);
    // Every line, the last included, ends in CRLF. For example, 100 bytes give 136 characters: one
    // line of 76 and one of 60.
    for (qsizetype i = 0; i < encoded.size(); i += kLine)
        out += encoded.mid(i, kLine) + "\r\n";
    return out;
}

// The message as libcurl reads it: headers and text, then the attachment
// base64-encoded as it is read from its file, then the closing boundary.
class MessageSource {
public:
    // head goes out first, then the file, then tail; the file is read chunk by chunk only as
    // libcurl asks for data.
    MessageSource(const QByteArray& head, const QString& file, const QByteArray& tail)
        : pending_(head), file_(file), tail_(tail) {}

    bool open() { return file_.open(QIODevice::ReadOnly); }
    bool failed() const { return failed_; }

    size_t read(char* buffer, size_t size) {
        // Refills until bytes are waiting or the end is reached, so a call returns 0, which
        // libcurl takes as the end of the upload, only when everything is sent or a read failed.
        while (static_cast<size_t>(pending_.size() - offset_) == 0 && !done_)
            refill();
        const size_t n = std::min(size, static_cast<size_t>(pending_.size() - offset_));
        std::memcpy(buffer, pending_.constData() + offset_, n);
        offset_ += static_cast<qsizetype>(n);
        return n;
    }

private:
    // The order runs file chunks, then the tail once, then done. A read error sets failed_ and
    // done_, so read returns 0 and readMessage turns that into an abort.
    void refill() {
        pending_.clear();
        offset_ = 0;
        if (!fileDone_) {
            const QByteArray bytes = file_.read(kChunk);
            if (bytes.isEmpty() && file_.error() != QFileDevice::NoError) {
                failed_ = true;
                done_ = true;
                return;
            }
            if (!bytes.isEmpty()) pending_ = base64Lines(bytes);
            // An empty read without an error also ends the file, which covers a zero-length
            // attachment.
            if (file_.atEnd() || bytes.isEmpty()) fileDone_ = true;
            return;
        }
        pending_ = tail_;
        tail_.clear();
        done_ = true;
    }

    QByteArray pending_;
    qsizetype offset_ = 0;
    QFile file_;
    QByteArray tail_;
    bool fileDone_ = false;
    bool done_ = false;
    bool failed_ = false;
};

size_t readMessage(char* buffer, size_t size, size_t count, void* source) {
    auto* s = static_cast<MessageSource*>(source);
    const size_t n = s->read(buffer, size * count);
    // A failed read aborts the transfer instead of letting a cut-off message look complete.
    return s->failed() ? CURL_READFUNC_ABORT : n;
}

int stopWhenAsked(void* stop, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* flag = static_cast<const std::atomic_bool*>(stop);
    // A null flag never stops the transfer; a non-zero return makes libcurl abort it.
    return flag && flag->load() ? 1 : 0;
}

QString reasonOf(CURLcode code, const MailServer& server) {
    const QString where = QStringLiteral("%1:%2").arg(server.host.trimmed()).arg(server.port);
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
        return QStringLiteral("找不到邮件服务器 %1，请检查服务器地址。").arg(server.host.trimmed());
    case CURLE_COULDNT_CONNECT:
        return QStringLiteral("无法连接邮件服务器 %1。").arg(where);
    case CURLE_OPERATION_TIMEDOUT:
        return QStringLiteral("连接邮件服务器 %1 超时。").arg(where);
    case CURLE_LOGIN_DENIED:
        return QStringLiteral("邮箱登录失败，请检查发件邮箱和密码。");
    case CURLE_AUTH_ERROR:
        return QStringLiteral("邮件服务器不接受 LOGIN 方式登录。");
    case CURLE_USE_SSL_FAILED:
        return QStringLiteral(
            "邮件服务器不支持加密连接（STARTTLS）。如确需不加密发送，请在邮件服务器设置中允许不加密的连接。");
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
        return QStringLiteral("与邮件服务器建立加密连接失败。");
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
        return QStringLiteral("与邮件服务器的连接中断，或服务器拒绝了收件人。");
    case CURLE_ABORTED_BY_CALLBACK:
        return QStringLiteral("发送已停止。");
    case CURLE_READ_ERROR:
        return QStringLiteral("读取备份文件失败。");
    default:
        return QStringLiteral("邮件服务器没有接受这封邮件。");
    }
}

// Lines the server sent, as libcurl passes them to its debug function.
int collectServerLines(CURL*, curl_infotype type, char* data, size_t size, void* lines) {
    // Only lines coming from the server are kept; for SMTP these are its replies, including the
    // EHLO capability lines the probe inspects.
    if (type == CURLINFO_HEADER_IN)
        static_cast<QList<QByteArray>*>(lines)->append(
            QByteArray(data, static_cast<qsizetype>(size)).trimmed());
    return 0;
}

void commonOptions(CURL* curl, const MailServer& server, const QByteArray& url, char* errors) {
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    // NOSIGNAL keeps libcurl from using signals for its timeouts, which matters when sending runs
    // on a worker thread.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(server.connectTimeout));
    curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, static_cast<long>(server.responseTimeout));
    // libcurl writes its detailed message into errors, which must be CURL_ERROR_SIZE bytes and
    // stay alive until the handle is cleaned up.
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errors);
}

QString failure(CURLcode code, const MailServer& server, const char* errors) {
    QString reason = reasonOf(code, server);
    const QString detail = QString::fromUtf8(errors).trimmed();
    // Adds libcurl's own detail on a second line, or its generic text for the code when the buffer
    // stayed empty.
    reason += QLatin1Char('\n') + (detail.isEmpty() ? QString::fromUtf8(curl_easy_strerror(code)) : detail);
    return reason;
}

// Where plain connections are allowed: whether the server must be spoken to
// encrypted. A first connection without a login asks for STARTTLS: when it
// works, the mail goes encrypted; when the server offers no STARTTLS, it goes
// plain; a server that offers it but cannot start it gets nothing, so that
// the password never goes unencrypted to a server that could take it
// encrypted. Returns an error text, or empty with `encrypt` set.
QString probeEncryption(const MailServer& server, const QByteArray& url, bool& encrypt,
                        const std::atomic_bool* stop) {
    CURL* curl = curl_easy_init();
    if (!curl) return QStringLiteral("无法启动邮件发送。");
    char errors[CURL_ERROR_SIZE] = {};
    QList<QByteArray> lines;
    commonOptions(curl, server, url, errors);
    // CURLUSESSL_ALL demands STARTTLS, and CONNECT_ONLY ends the exchange once the connection is
    // set up, so no mail is sent.
    curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    curl_easy_setopt(curl, CURLOPT_CONNECT_ONLY, 1L);
    // VERBOSE must be on for the debug function to receive the server's lines.
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, collectServerLines);
    curl_easy_setopt(curl, CURLOPT_DEBUGDATA, &lines);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, stopWhenAsked);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, const_cast<std::atomic_bool*>(stop));
    const CURLcode result = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    bool offered = false;
    bool greeted = false;
    for (const QByteArray& line : lines) {
        const QByteArray l = line.toUpper();
        // greeted means any 250 reply arrived; offered means one of those lines named STARTTLS,
        // either as a "250-" continuation line or as the final "250 " line.
        greeted = greeted || l.startsWith("250");
        offered = offered || l.startsWith("250-STARTTLS") || l.startsWith("250 STARTTLS");
    }
    if (result == CURLE_OK) {
        encrypt = true;
        return {};
    }
    if (result == CURLE_USE_SSL_FAILED && greeted && !offered) {
        encrypt = false;
        return {};
    }
    // A USE_SSL_FAILED that came without any 250 line also ends here rather than falling back to
    // plain.
    if (result == CURLE_USE_SSL_FAILED)
        return QStringLiteral("邮件服务器提供加密连接（STARTTLS），但未能建立加密连接。") +
               QLatin1Char('\n') + QString::fromUtf8(errors).trimmed();
    return failure(result, server, errors);
}

} // namespace

QString subject() {
    return QStringLiteral("澜岫软件管理软件数据备份");
}

QString body() {
    return QStringLiteral("数据备份文件在附件中，请及时下载！");
}

QStringList recipients(const QString& text) {
    // Accepts ASCII and full-width semicolons and commas; blank parts, such as those in
    // "a@x;;b@y;", are dropped.
    static const QRegularExpression separators(QStringLiteral("[;,；，]"));
    QStringList out;
    for (const QString& part : text.split(separators)) {
        const QString address = part.trimmed();
        if (!address.isEmpty()) out << address;
    }
    return out;
}

bool isMailbox(const QString& address) {
    // Requires one "@" with non-empty sides free of whitespace, angle brackets, parentheses,
    // quotes, commas and semicolons; isPlainAscii first rejects non-ASCII and control characters.
    static const QRegularExpression mailbox(QStringLiteral("^[^\\s<>()\"',;@]+@[^\\s<>()\"',;@]+$"));
    return isPlainAscii(address) && mailbox.match(address).hasMatch();
}

Check checkRecipients(const QStringList& to, bool required) {
    if (required && to.isEmpty())
        return Refusal{QStringLiteral("请输入接收邮箱地址！"), QStringLiteral("AdvEdit8")};
    for (const QString& address : to)
        if (!isMailbox(address))
            return Refusal{QStringLiteral("邮箱地址“%1”不正确，请重新输入！").arg(address),
                           QStringLiteral("AdvEdit8")};
    return std::nullopt;
}

Check check(const MailServer& server, const QStringList& to) {
    if (server.host.trimmed().isEmpty() || server.user.trimmed().isEmpty())
        return Refusal{QStringLiteral("请先设置邮件服务器和发件邮箱！"), QStringLiteral("SmtpHost")};
    if (server.password.isEmpty())
        return Refusal{QStringLiteral("请先设置发件邮箱的密码！"), QStringLiteral("SmtpPassword")};
    // Recipients are checked before the sender's form, so a bad recipient is reported first.
    if (Check refused = checkRecipients(to, true)) return refused;
    if (!isMailbox(server.user.trimmed()))
        return Refusal{QStringLiteral("发件邮箱“%1”不正确，请重新输入！").arg(server.user.trimmed()),
                       QStringLiteral("SmtpUser")};
    return std::nullopt;
}

QByteArray encodedWords(const QString& text) {
    if (isPlainAscii(text)) return text.toLatin1();
    // "=?UTF-8?B?" + base64 + "?=": 12 characters around at most 63 of
    // base64, that is 45 bytes of UTF-8 per word.
    constexpr qsizetype kBytesPerWord = (kMaxEncodedWord - 12) / 4 * 3;
    QList<QByteArray> words;
    QByteArray current;
    for (qsizetype i = 0; i < text.size();) {
        // One character: a surrogate pair stays together.
        const qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QByteArray bytes = text.mid(i, length).toUtf8();
        // kBytesPerWord is (75 - 12) / 4 * 3 = 45 in integer arithmetic, which is 60 base64
        // characters and a 72-character word. A character that would overflow starts a new word,
        // so a UTF-8 sequence is never split; 3-byte Chinese characters give 15 per word.
        if (current.size() + bytes.size() > kBytesPerWord) {
            words << current;
            current.clear();
        }
        current += bytes;
        i += length;
    }
    if (!current.isEmpty()) words << current;
    QByteArray out;
    for (const QByteArray& w : words) {
        if (!out.isEmpty()) out += "\r\n ";
        out += "=?UTF-8?B?" + w.toBase64() + "?=";
    }
    return out;
}

QByteArray attachmentHeaders(const QString& fileName) {
    // The plain form is used only for ASCII names without a quote or backslash, which would need
    // escaping inside the quoted parameter.
    if (isPlainAscii(fileName) && !fileName.contains(QLatin1Char('"')) &&
        !fileName.contains(QLatin1Char('\\'))) {
        const QByteArray name = fileName.toLatin1();
        return "Content-Type: application/octet-stream; name=\"" + name +
               "\"\r\n"
               "Content-Transfer-Encoding: base64\r\n"
               "Content-Disposition: attachment; filename=\"" +
               name + "\"\r\n";
    }
    const QByteArray words = encodedWords(fileName);
    // filename* carries the UTF-8 name percent-encoded, with apostrophe, parentheses and star also
    // encoded; the encoded-word filename follows it for readers that ignore filename*.
    const QByteArray percent = fileName.toUtf8().toPercentEncoding("", "'()*");
    return "Content-Type: application/octet-stream;\r\n name=\"" + words +
           "\"\r\n"
           "Content-Transfer-Encoding: base64\r\n"
           "Content-Disposition: attachment;\r\n filename*=UTF-8''" +
           percent + ";\r\n filename=\"" + words + "\"\r\n";
}

void initialise() {
    static std::once_flag once;
    // curl_global_init runs once per process, however many threads call this.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

QString send(const MailServer& server, const QStringList& to, const QString& backupFile,
             const std::atomic_bool* stop) {
    if (const Check refusal = check(server, to)) return refusal->text;
    if (!QFileInfo(backupFile).isFile())
        return QStringLiteral("备份文件不存在：") + QDir::toNativeSeparators(backupFile);

    // Port 465 means TLS from the start (smtps); any other port speaks plain SMTP and relies on
    // STARTTLS.
    const bool smtps = server.port == 465;
    const QByteArray url = (smtps ? QByteArrayLiteral("smtps://") : QByteArrayLiteral("smtp://")) +
                           server.host.trimmed().toUtf8() + ':' + QByteArray::number(server.port);
    // encrypt starts true, so without allowPlain STARTTLS is always demanded; the probe runs only
    // when plain is allowed and the port is not 465.
    bool encrypt = true;
    if (server.allowPlain && !smtps) {
        const QString error = probeEncryption(server, url, encrypt, stop);
        if (!error.isEmpty()) return error;
    }

    // The compressed copy: a temporary file of this mail's own, gone with it.
    QTemporaryFile compressed(QDir::tempPath() + QStringLiteral("/partshop-mail-XXXXXX.zipx"));
    // The XXXXXX becomes a unique suffix, and the file is removed when compressed goes out of
    // scope, also on each early return below.
    if (!compressed.open()) return QStringLiteral("无法创建临时文件。");
    // Closed so that Zipx::compress can write the file by its name; QTemporaryFile still removes
    // it at destruction.
    compressed.close();
    try {
        Zipx::compress(backupFile, compressed.fileName(), stop);
    } catch (const Zipx::Error& e) {
        return e.message();
    }

    const QString attachmentName = Zipx::compressedName(QFileInfo(backupFile).fileName());
    // A fresh UUID per message. Base64 lines never begin with "--", so the boundary cannot be
    // matched inside the encoded parts.
    const QByteArray boundary = "=_partshop_" + QUuid::createUuid().toString(QUuid::Id128).toLatin1();
    // check() has already held the sender and every recipient to plain ASCII, so toLatin1 loses
    // nothing here or in the To header.
    const QByteArray from = server.user.trimmed().toLatin1();
    QByteArray toHeader;
    for (const QString& address : to)
        toHeader += (toHeader.isEmpty() ? "" : ", ") + address.toLatin1();
    QByteArray head;
    head += "Date: " + QDateTime::currentDateTime().toString(Qt::RFC2822Date).toLatin1() + "\r\n";
    head += "From: " + from + "\r\n";
    head += "To: " + toHeader + "\r\n";
    head += "Subject: " + encodedWords(subject()) + "\r\n";
    head += "Message-ID: <" + QUuid::createUuid().toString(QUuid::Id128).toLatin1() + "@partshop>\r\n";
    head += "MIME-Version: 1.0\r\n";
    head += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n";
    head += "\r\n";
    head += "--" + boundary + "\r\n";
    head += "Content-Type: text/plain; charset=UTF-8\r\n";
    head += "Content-Transfer-Encoding: base64\r\n\r\n";
    head += base64Lines(body().toUtf8());
    head += "--" + boundary + "\r\n";
    head += attachmentHeaders(attachmentName);
    head += "\r\n";
    // The closing delimiter ends the multipart body; MessageSource sends it after the last
    // attachment line.
    const QByteArray tail = "--" + boundary + "--\r\n";

    MessageSource source(head, compressed.fileName(), tail);
    if (!source.open()) return QStringLiteral("读取备份文件失败。");

    CURL* curl = curl_easy_init();
    if (!curl) return QStringLiteral("无法启动邮件发送。");
    // The user is trimmed but the password is sent exactly as stored, both as UTF-8.
    const QByteArray user = server.user.trimmed().toUtf8();
    const QByteArray password = server.password.toUtf8();
    const QByteArray mailFrom = "<" + from + ">";
    curl_slist* rcpt = nullptr;
    // Each recipient becomes an angle-bracketed RCPT address; the list is freed after the
    // transfer.
    for (const QString& address : to)
        rcpt = curl_slist_append(rcpt, ("<" + address.toLatin1() + ">").constData());
    char errors[CURL_ERROR_SIZE] = {};

    commonOptions(curl, server, url, errors);
    curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(encrypt ? CURLUSESSL_ALL : CURLUSESSL_NONE));
    curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
    // Only the LOGIN mechanism is allowed, which is why reasonOf reports CURLE_AUTH_ERROR as LOGIN
    // being refused.
    curl_easy_setopt(curl, CURLOPT_LOGIN_OPTIONS, "AUTH=LOGIN");
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, mailFrom.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, rcpt);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, readMessage);
    curl_easy_setopt(curl, CURLOPT_READDATA, &source);
    // A transfer that stalls (under one byte a second for that long) ends.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(server.responseTimeout));
    // Progress callbacks are switched on only so that stopWhenAsked is polled during the upload.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, stopWhenAsked);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, const_cast<std::atomic_bool*>(stop));

    const CURLcode result = curl_easy_perform(curl);
    curl_slist_free_all(rcpt);
    curl_easy_cleanup(curl);
    if (result == CURLE_OK) return {};
    return failure(result, server, errors);
}

} // namespace BackupMail
