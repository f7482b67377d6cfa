/*
 * Tests mailing a backup: recipient parsing and checks, encoding of header texts and attachment
 * names, a full SMTP exchange with SmtpTestServer, failure messages, storage of the mail password,
 * and BackupService running copy and mail in the background. The helpers in the anonymous
 * namespace parse a captured raw message back into headers, MIME parts and decoded words, so
 * assertions test what actually went over the wire. OwnTempFolder points TMPDIR at a private
 * folder for one test, so any temporary file a send leaves behind can be counted afterwards.
 */
#include "backupmail.h"

#include "backup.h"
#include "backupservice.h"
#include "inifile.h"
#include "smtptestserver.h"
#include "sql.h"
#include "testsupport.h"
#include "zipx.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const QByteArray kUser = "backup@shop.cn";
// The password mixes non-ASCII text, a space and a colon, so both its base64 form and the checks
// that it never appears in clear cover more than plain ASCII.
const QByteArray kPassword = "密码 pass:1";

// allowPlain lets a send continue without encryption only when the server offers no STARTTLS, as
// FailuresAreReportedInWords shows. The short timeouts keep a broken exchange from stalling a
// test.
MailServer serverAt(int port, const QByteArray& password = kPassword) {
    MailServer s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = port;
    s.user = QString::fromUtf8(kUser);
    s.password = QString::fromUtf8(password);
    s.allowPlain = true;
    s.connectTimeout = 5;
    s.responseTimeout = 5;
    return s;
}

QByteArray readAll(const QString& file) {
    QFile f(file);
    // A file that cannot be opened yields an empty array, which differs from any non-empty content
    // it is compared with.
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

// The headers of a message or part (up to the first empty line), unfolded.
QByteArray headersOf(const QByteArray& text) {
    QByteArray h = text.left(text.indexOf("\r\n\r\n"));
    // A folded header continues on a line starting with a space; joining it back makes each header
    // one line for headerValue.
    h.replace("\r\n ", " ");
    return h;
}
QByteArray headerValue(const QByteArray& headers, const QByteArray& name) {
    // Lines are split on '\n' and trimmed, which also drops the '\r'. The name matches
    // case-insensitively, and the first matching line wins. An empty result means the header is
    // absent.
    for (const QByteArray& line : headers.split('\n')) {
        const QByteArray l = line.trimmed();
        if (l.toLower().startsWith(name.toLower() + ":")) return l.mid(name.size() + 1).trimmed();
    }
    return {};
}
QByteArray bodyOf(const QByteArray& text) {
    return text.mid(text.indexOf("\r\n\r\n") + 4);
}

// The text of RFC 2047 encoded words (base64, UTF-8 only).
QString decodedWords(const QByteArray& value) {
    // Only upper-case "UTF-8" B-words match. The bytes of all words are joined before UTF-8
    // decoding, so a character whose bytes were split across two words still decodes whole.
    static const QRegularExpression word(QStringLiteral("=\\?UTF-8\\?B\\?([A-Za-z0-9+/=]*)\\?="));
    QByteArray bytes;
    auto it = word.globalMatch(QString::fromLatin1(value));
    while (it.hasNext())
        bytes += QByteArray::fromBase64(it.next().captured(1).toLatin1());
    return QString::fromUtf8(bytes);
}

struct Parts {
    QByteArray headers;
    QList<QByteArray> parts; // each with its headers
};
Parts split(const QByteArray& message) {
    Parts out;
    out.headers = headersOf(message);
    const QByteArray type = headerValue(out.headers, "Content-Type");
    const qsizetype at = type.indexOf("boundary=\"");
    // 10 is the length of the literal `boundary="`. The delimiter line is the parameter value
    // prefixed with "--".
    const QByteArray boundary = "--" + type.mid(at + 10, type.indexOf('"', at + 10) - at - 10);
    const QList<QByteArray> pieces = message.split('\n');
    QByteArray current;
    bool inPart = false;
    for (const QByteArray& raw : pieces) {
        // Lines are stripped of '\r' and re-joined with CRLF, so each part keeps the blank line
        // that headersOf and bodyOf cut at.
        const QByteArray line = raw.endsWith('\r') ? raw.chopped(1) : raw;
        // Both the delimiter and the closing delimiter end the current part, but only the plain
        // delimiter opens a new one, so preamble and epilogue text are never collected.
        if (line == boundary || line == boundary + "--") {
            if (inPart) out.parts << current;
            current.clear();
            inPart = line == boundary;
            continue;
        }
        if (inPart) current += line + "\r\n";
    }
    return out;
}

// Points the temporary folder at a folder of the test's own while it lives.
class OwnTempFolder {
public:
    // dir_ is declared first, so the folder exists before its path is placed in TMPDIR.
    OwnTempFolder() : previous_(qgetenv("TMPDIR")) { qputenv("TMPDIR", dir_.path().toLocal8Bit()); }
    ~OwnTempFolder() {
        // An empty earlier value is treated as unset, so the variable is removed rather than left
        // set to nothing.
        if (previous_.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", previous_);
    }
    // Hidden files count too, so a hidden temporary file left by a send is not missed.
    QStringList files() const { return QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden); }

private:
    QTemporaryDir dir_;
    QByteArray previous_;
};

} // namespace

TEST(BackupMail, RecipientsAreTheEntriesBetweenSeparators) {
    // Separators are ';', ',' and the full-width '；'. Each entry is trimmed and empty entries are
    // dropped, so " ; " yields no recipients.
    EXPECT_EQ(BackupMail::recipients(" a@x.cn; b@y.cn ;;,c@z.cn；"),
              (QStringList{"a@x.cn", "b@y.cn", "c@z.cn"}));
    EXPECT_TRUE(BackupMail::recipients(" ; ").isEmpty());
    const MailServer s = serverAt(25);
    // No value means the server and recipients pass. Otherwise the Check names the setting field
    // at fault and carries a message.
    EXPECT_FALSE(BackupMail::check(s, {"a@x.cn", "b@y.cn"}).has_value());
    const struct {
        QStringList to;
        const char* field;
    } refused[] = {
        {{}, "AdvEdit8"},
        {{"a@x.cn", "no-at-sign"}, "AdvEdit8"},
        {{"a@x.cn\r\nBcc: evil@x.cn"}, "AdvEdit8"},
        {{"<a@x.cn>"}, "AdvEdit8"},
        {{"张三@x.cn"}, "AdvEdit8"},
    };
    // An empty list, a missing '@', an address carrying a line break and a second header, angle
    // brackets and a non-ASCII local part are all refused and reported against AdvEdit8.
    for (const auto& r : refused) {
        const Check c = BackupMail::check(s, r.to);
        ASSERT_TRUE(c.has_value()) << r.to.join(' ').toStdString();
        EXPECT_EQ(c->field, r.field);
    }
    // An empty host is reported by its own message, even with valid recipients.
    MailServer noHost = s;
    noHost.host.clear();
    EXPECT_EQ(BackupMail::check(noHost, {"a@x.cn"})->text, "请先设置邮件服务器和发件邮箱！");
}

TEST(BackupMail, ChineseTextsAreEncodedWordsAndFileNamesAlsoRfc2231) {
    // Pure ASCII text passes through as it is.
    EXPECT_EQ(BackupMail::encodedWords("2024_3_5_9_7.Dat.zipx"), "2024_3_5_9_7.Dat.zipx");
    const QByteArray subject = BackupMail::encodedWords(BackupMail::subject());
    EXPECT_EQ(decodedWords(subject), "澜岫软件管理软件数据备份");
    // A long text takes several words, none longer than 75 characters.
    const QString longText = QString(40, QChar(0x6570)) + QStringLiteral("😀备份");
    // 40 three-byte characters, a four-byte emoji and two more three-byte characters make 130
    // UTF-8 bytes. Their base64 form cannot fit one word of at most 75 characters, so the encoder
    // must split the text onto lines of separate words.
    const QByteArray words = BackupMail::encodedWords(longText);
    for (const QByteArray& w : words.split('\n'))
        EXPECT_LE(w.trimmed().size(), 75);
    EXPECT_EQ(decodedWords(words), longText);

    // An ASCII name goes in a quoted filename parameter. A non-ASCII one gets an RFC 2231
    // filename* of percent-encoded UTF-8 bytes, with the space as %20, plus encoded words in
    // Content-Type. The appended CRLF gives headersOf the blank line it cuts at.
    const QByteArray plain = BackupMail::attachmentHeaders("2024_3_5_9_7.Dat.zipx");
    EXPECT_TRUE(plain.contains("filename=\"2024_3_5_9_7.Dat.zipx\""));
    const QByteArray chinese = BackupMail::attachmentHeaders(QStringLiteral("月底 备份.Dat.zipx"));
    EXPECT_TRUE(chinese.contains("filename*=UTF-8''%E6%9C%88%E5%BA%95%20%E5%A4%87%E4%BB%BD.Dat.zipx"));
    EXPECT_EQ(decodedWords(headerValue(headersOf(chinese + "\r\n"), "Content-Type")), "月底 备份.Dat.zipx");
}

TEST(BackupMail, TheBackupGoesCompressedAfterALoginWithTheLoginMechanism) {
    TestAccountSet set;
    QTemporaryDir out;
    const QString backup = out.filePath(QStringLiteral("2024_3_5_9_7.Dat"));
    Backup::copySet(set.db().databaseName(), backup);
    // The third field is false here; the server built with true below is the one that offers
    // STARTTLS.
    SmtpTestServer server({kUser, kPassword, false});
    BackupMail::initialise();
    OwnTempFolder temp;

    // An empty string means the send succeeded.
    const QString error = BackupMail::send(serverAt(server.port()), {"a@x.cn", "b@y.cn"}, backup);
    ASSERT_EQ(error, "");

    // The LOGIN exchange: the name, then the password, each in base64.
    const QList<QByteArray> lines = server.lines();
    // Each entry of lines is one client command, so the two entries after AUTH LOGIN are the
    // base64 answers.
    const qsizetype auth = lines.indexOf("AUTH LOGIN");
    ASSERT_GE(auth, 0) << QByteArray(lines.join('|')).toStdString();
    EXPECT_EQ(lines.value(auth + 1), kUser.toBase64());
    EXPECT_EQ(lines.value(auth + 2), kPassword.toBase64());
    EXPECT_TRUE(lines.contains("MAIL FROM:<backup@shop.cn>"));
    EXPECT_TRUE(lines.contains("RCPT TO:<a@x.cn>"));
    EXPECT_TRUE(lines.contains("RCPT TO:<b@y.cn>"));

    ASSERT_EQ(server.messages().size(), 1);
    const Parts mail = split(server.messages().first());
    EXPECT_EQ(headerValue(mail.headers, "From"), "backup@shop.cn");
    // Several recipients are joined with ", " in the To header.
    EXPECT_EQ(headerValue(mail.headers, "To"), "a@x.cn, b@y.cn");
    EXPECT_EQ(decodedWords(headerValue(mail.headers, "Subject")), "澜岫软件管理软件数据备份");
    ASSERT_EQ(mail.parts.size(), 2);
    // The text part is base64 of UTF-8, matching the charset checked next.
    EXPECT_EQ(QString::fromUtf8(QByteArray::fromBase64(bodyOf(mail.parts[0]))),
              "数据备份文件在附件中，请及时下载！");
    EXPECT_TRUE(headerValue(headersOf(mail.parts[0]), "Content-Type").contains("charset=UTF-8"));

    // The attachment is the .zipx of the backup, byte for byte.
    const QByteArray attachmentHeaders = headersOf(mail.parts[1]);
    EXPECT_TRUE(
        headerValue(attachmentHeaders, "Content-Disposition").contains("filename=\"2024_3_5_9_7.Dat.zipx\""));
    const QByteArray attached = QByteArray::fromBase64(bodyOf(mail.parts[1]));
    const QString expected = out.filePath(QStringLiteral("expected.zipx"));
    // Compressing the same backup again must give the attached bytes exactly, so the test relies
    // on Zipx output being the same for the same input.
    Zipx::compress(backup, expected);
    EXPECT_EQ(attached, readAll(expected));
    const QString received = out.filePath(QStringLiteral("received.zipx"));
    QFile r(received);
    ASSERT_TRUE(r.open(QIODevice::WriteOnly));
    r.write(attached);
    r.close();
    // Expanding what arrived must restore the backup byte for byte.
    Zipx::expand(received, out.filePath(QStringLiteral("received.Dat")));
    EXPECT_EQ(readAll(out.filePath(QStringLiteral("received.Dat"))), readAll(backup));

    // Nothing of the mail is left behind.
    EXPECT_TRUE(temp.files().isEmpty());
    // The compressed file that Zipx::compressedName names beside the backup is gone too.
    EXPECT_FALSE(QFileInfo::exists(Zipx::compressedName(backup)));
}

TEST(BackupMail, FailuresAreReportedInWords) {
    TestAccountSet set;
    QTemporaryDir out;
    const QString backup = out.filePath(QStringLiteral("b.Dat"));
    Backup::copySet(set.db().databaseName(), backup);
    BackupMail::initialise();
    OwnTempFolder temp;

    SmtpTestServer refusing({kUser, "another password", false});
    // With the wrong password the login fails, no message is accepted, and the error text does not
    // echo the password.
    const QString refused = BackupMail::send(serverAt(refusing.port()), {"a@x.cn"}, backup);
    EXPECT_TRUE(refused.startsWith("邮箱登录失败，请检查发件邮箱和密码。")) << refused.toStdString();
    EXPECT_TRUE(refusing.messages().isEmpty());
    EXPECT_FALSE(refused.contains(QString::fromUtf8(kPassword)));

    // Encryption is required unless allowed off: a server without STARTTLS is refused before the login.
    SmtpTestServer plain({kUser, kPassword, false});
    // The strict settings forbid plain connections, so this server, which offers no STARTTLS, is
    // refused before any AUTH LOGIN.
    MailServer strict = serverAt(plain.port());
    strict.allowPlain = false;
    const QString noTls = BackupMail::send(strict, {"a@x.cn"}, backup);
    EXPECT_TRUE(noTls.startsWith("邮件服务器不支持加密连接（STARTTLS）")) << noTls.toStdString();
    EXPECT_FALSE(plain.lines().contains("AUTH LOGIN"));
    // One that offers it must then start it, even when plain is allowed.
    SmtpTestServer offering({kUser, kPassword, true});
    const QString notStarted = BackupMail::send(serverAt(offering.port()), {"a@x.cn"}, backup);
    EXPECT_TRUE(notStarted.startsWith("邮件服务器提供加密连接（STARTTLS），但未能建立加密连接。"))
        << notStarted.toStdString();
    EXPECT_FALSE(offering.lines().contains("AUTH LOGIN"));

    // Nobody listening.
    const int closedPort = [] {
        // The server is destroyed when the lambda returns, leaving a port nobody listens on.
        SmtpTestServer gone({kUser, kPassword, false});
        return gone.port();
    }();
    const QString unreachable = BackupMail::send(serverAt(closedPort), {"a@x.cn"}, backup);
    EXPECT_TRUE(unreachable.startsWith(QStringLiteral("无法连接邮件服务器 127.0.0.1:%1。").arg(closedPort)))
        << unreachable.toStdString();

    // The missing-file message comes back even though this server would refuse the login, so the
    // file is checked before any login.
    EXPECT_TRUE(BackupMail::send(serverAt(refusing.port()), {"a@x.cn"}, out.filePath("none.Dat"))
                    .startsWith("备份文件不存在："));
    EXPECT_TRUE(temp.files().isEmpty());
}

TEST(MailServerSettings, ThePasswordLivesInTheUsersOwnFileOnly) {
    TestFolder folder;
    QTemporaryDir config;
    // The password file is placed under XDG_CONFIG_HOME, which here is a temporary folder the path
    // is checked against.
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    MailServer s = serverAt(587);
    s.host = QStringLiteral("smtp.shop.cn");
    ASSERT_TRUE(s.save());

    const QByteArray ini = readAll(IniFile::sysSetupPath());
    EXPECT_TRUE(ini.contains("SmtpHost=smtp.shop.cn"));
    // The shared setup file holds the host but neither the clear password nor its base64 form.
    EXPECT_FALSE(ini.contains(kPassword));
    EXPECT_FALSE(ini.contains(kPassword.toBase64()));
    const QString file = MailServer::passwordFile();
    EXPECT_TRUE(file.startsWith(config.path()));
    const QByteArray stored = readAll(file);
    EXPECT_FALSE(stored.isEmpty());
    EXPECT_FALSE(stored.contains(kPassword));
    EXPECT_FALSE(stored.contains(kPassword.toBase64()));
    // Every group and other permission bit must be clear, on the password file and on its folder.
    constexpr auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_EQ(QFileInfo(file).permissions() & others, 0);
    EXPECT_EQ(QFileInfo(QFileInfo(file).absolutePath()).permissions() & others, 0);

    MailServer loaded = MailServer::load();
    EXPECT_EQ(loaded.host, "smtp.shop.cn");
    EXPECT_EQ(loaded.port, 587);
    EXPECT_EQ(loaded.user, QString::fromUtf8(kUser));
    EXPECT_EQ(loaded.password, QString::fromUtf8(kPassword));
    // Saved again without a password typed: the stored one stays.
    loaded.password.clear();
    loaded.port = 465;
    ASSERT_TRUE(loaded.save());
    EXPECT_EQ(MailServer::load().password, QString::fromUtf8(kPassword));
    // Restored by hand, since nothing else resets the variable after this test.
    qunsetenv("XDG_CONFIG_HOME");
}

TEST(AutomaticBackup, CopiesThenMailsAndLogsWhatFailed) {
    TestAccountSet set;
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QTemporaryDir out;
    SmtpTestServer server({kUser, "the right one", false});
    // The server expects a different password than the one saved, so the copy succeeds and the
    // mail fails at login.
    ASSERT_TRUE(serverAt(server.port()).save());
    Backup::Settings settings;
    settings.automatic = true;
    settings.folder = out.path();
    settings.hours = 1;
    settings.mail = true;
    settings.recipients = QStringLiteral("a@x.cn");
    ASSERT_TRUE(settings.save());

    QStringList log;
    const auto writeLog = [&](const QString& text) { log << text; };
    const QDateTime now(QDate(2024, 3, 5), QTime(9, 7));
    BackupService service;
    // true means a job was started. A second call while that job runs returns false and starts
    // nothing.
    ASSERT_TRUE(service.automaticBackup(set.db().databaseName(), writeLog, now));
    // A tick while it is at work is skipped.
    EXPECT_FALSE(service.automaticBackup(set.db().databaseName(), writeLog, now));
    // Waits for up to 20000 ms until no job runs and a log line has arrived.
    ASSERT_TRUE(QTest::qWaitFor([&] { return service.running() == 0 && !log.isEmpty(); }, 20000));
    EXPECT_TRUE(QFileInfo::exists(out.filePath("2024_3_5_9_7.Dat")));
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].startsWith("自动备份邮件发送失败：邮箱登录失败")) << log[0].toStdString();
    // A failure is logged as a single line.
    EXPECT_FALSE(log[0].contains('\n'));

    // A copy that fails is logged and nothing is mailed.
    log.clear();
    // The folder does not exist, so the copy fails.
    settings.folder = out.filePath("无此文件夹");
    ASSERT_TRUE(settings.save());
    // An unchanged session count shows that no connection was made after the failed copy.
    const int sessions = server.sessions();
    ASSERT_TRUE(service.automaticBackup(set.db().databaseName(), writeLog, now));
    ASSERT_TRUE(QTest::qWaitFor([&] { return service.running() == 0 && !log.isEmpty(); }, 20000));
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].startsWith("自动备份数据库失败：文件夹不存在：")) << log[0].toStdString();
    EXPECT_EQ(server.sessions(), sessions);
    qunsetenv("XDG_CONFIG_HOME");
}

TEST(AutomaticBackup, AMailUnderWayEndsWhenTheServiceGoes) {
    TestAccountSet set;
    QTemporaryDir out;
    const QString backup = out.filePath(QStringLiteral("b.Dat"));
    Backup::copySet(set.db().databaseName(), backup);
    OwnTempFolder temp;
    // A server that takes the connection and never says a word.
    const int silent = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(silent, 4), 0);
    socklen_t length = sizeof address;
    ::getsockname(silent, reinterpret_cast<sockaddr*>(&address), &length);
    MailServer server = serverAt(ntohs(address.sin_port));
    // A very long response timeout means only the service's teardown can end the wait within this
    // test.
    server.responseTimeout = 3600;

    bool called = false;
    {
        BackupService service;
        service.mail(server, {"a@x.cn"}, backup, [&](const QString&) { called = true; });
        ASSERT_EQ(service.running(), 1);
        QTest::qWait(200);
    } // waits for the mail, which stops
    // The destructor stopped the mail without running its callback, and no temporary file remains.
    EXPECT_FALSE(called) << "nobody is left to tell";
    EXPECT_TRUE(temp.files().isEmpty());
    ::close(silent);
}
