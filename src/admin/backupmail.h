#pragma once

#include "refusal.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <atomic>

// The backup mail: one message with the compressed backup (".zipx")
// attached, sent over SMTP with the LOGIN mechanism.

// The mail server of this installation.
struct MailServer {
    QString host;
    int port = 25;
    QString user;     // the sender mailbox: the login name and the From address
    QString password; // never in "SysSetup.ini", a log row or on screen
    // The connection is encrypted: SMTPS on port 465, STARTTLS on any other,
    // and a server that offers no STARTTLS is refused. With allowPlain a
    // server that offers no STARTTLS is spoken to unencrypted; one that
    // offers it must still start it.
    bool allowPlain = false;
    // Seconds to wait for the connection, and for each answer of the server.
    int connectTimeout = 30;
    int responseTimeout = 60;

    bool isComplete() const { return !host.trimmed().isEmpty() && !user.trimmed().isEmpty() && port > 0; }

    // The settings: host, port, sender and allowPlain in "SysSetup.ini"
    // [F_MailServer]; the password in the user's own file (passwordFile()),
    // readable by the user only and kept there in a scrambled form.
    static MailServer load();
    // Writes every field; an empty password leaves the stored one as it is.
    // False when a file could not be written.
    bool save() const;
    // "<the user's configuration folder>/partshop/mail-passwords".
    static QString passwordFile();
};

namespace BackupMail {

// The texts of the message.
QString subject(); // "澜岫软件管理软件数据备份"
QString body();    // "数据备份文件在附件中，请及时下载！"

// The recipients of a text like "a@x.cn; b@y.cn": each non-empty entry
// between ";" (or ",") separators, trimmed.
QStringList recipients(const QString& text);

// A plain mailbox address ("a@shop.cn"): ASCII, one "@", no blanks,
// brackets, quotes or line breaks that could change a message's headers.
bool isMailbox(const QString& address);

// The recipients as the backup settings are saved: with mail on at least
// one, and every one a plain mailbox address (field "AdvEdit8"). The test
// send and the automatic backup's mail take no address that this refuses.
Check checkRecipients(const QStringList& to, bool required);

// Checked before anything is copied or sent: the server settings complete
// (field "SmtpHost" …), at least one recipient (field "AdvEdit8"), and every
// recipient a plain mailbox address.
Check check(const MailServer& server, const QStringList& to);

// Header pieces in the mail's own encodings: `text` as RFC 2047 encoded
// words when it is not plain ASCII (each word at most 75 characters, never
// splitting a character), else as it is.
QByteArray encodedWords(const QString& text);
// The attachment's part headers for a file name: a plain ASCII name as it
// is; any other also as RFC 2231 (filename*=UTF-8''…) and, for older
// readers, as encoded words.
QByteArray attachmentHeaders(const QString& fileName);

// Sends `backupFile` compressed (Zipx) as the attachment "<its name>.zipx"
// to `to`, on the calling thread: compresses into a temporary file of its
// own, logs in (AUTH LOGIN), sends, and removes the temporary file. Returns
// what went wrong, in words for the operator (engine's words on a second
// line), or an empty text when the server took the message. Setting `*stop`
// ends it early. Call BackupMail::initialise() on the main thread first.
QString send(const MailServer& server, const QStringList& to, const QString& backupFile,
             const std::atomic_bool* stop = nullptr);

// Prepares the mail library; once, on the main thread, before any send().
void initialise();

} // namespace BackupMail
