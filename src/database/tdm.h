#pragma once

#include "currency.h"
#include "operatorcontext.h"
#include "registry.h"
#include "setcheck.h"
#include "setparameters.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class CopyLock;
class Messages;

// The data module: the one connection to the open account set and the small
// helpers every screen uses. Callers get typed results; nothing is left as
// "the current row" of a shared query.
class TDM {
public:
    TDM();
    ~TDM();
    TDM(const TDM&) = delete;
    TDM& operator=(const TDM&) = delete;

    // The data module of the running program (set by the main window).
    static TDM* instance();
    static void setInstance(TDM* dm);

    // Lets the operator choose a set of the registry (and delete sets from
    // it): the chosen row, or nullopt when the operator cancelled.
    using Chooser = std::function<std::optional<RegistryRow>(AccountSetRegistry& registry)>;

    // What to do when the set chosen at start cannot be opened (the
    // registry's path and name, and the error's message): true once it has
    // connected the module to a set, false when the program must end.
    using OpenFailed = std::function<bool(const QString& path, const QString& name, const QString& error)>;

    // Start-up: reads the registry, decides which account set to open and
    // connects to it. When no row is marked default the chooser is shown (an
    // empty registry first gets the row for "data/test.mdb"); the chosen row
    // becomes the default. A set that cannot be opened goes to `openFailed`,
    // or without one "打开数据库错误：…" is shown. Once connected, the partial
    // copies that killed copies left beside the set are removed. Returns
    // false when the program must end: the chooser was cancelled, "打开系统
    // 错误：…" was shown, or the set could not be opened.
    //
    // With `checkAside` the set is checked by it on a thread of its own
    // instead of at the open, and the caller goes on while it runs (reading
    // the set is safe): the caller settles the verdict with awaitCheck()
    // before it writes, and every write to the set waits for the verdict
    // until then. A set that fails that check goes the same way as one that
    // cannot be opened, through handleFailedCheck().
    bool DataModuleCreate(const Chooser& chooser, Messages& messages, const OpenFailed& openFailed = {},
                          const SetCheck::Checker& checkAside = {});
    // True while the verdict of the check DataModuleCreate started is not settled.
    bool checkPending() const { return check_ != nullptr; }
    // Waits for that verdict: empty when the set is sound (the check is then
    // settled) or no check is pending; else the message for the operator, and
    // the set stays open with every write to it refused.
    QString awaitCheck();
    // After a check that failed: closes the set and goes on as DataModuleCreate
    // does with a set that cannot be opened (its `openFailed`, or the message
    // "打开数据库错误：…"). True when a sound set is open afterwards.
    bool handleFailedCheck();

    // Connects to an account-set file (the open connection, if any, is closed
    // first). Throws DbError; on failure the module has no open set. While
    // the module uses a set file it holds the mark of this copy of the
    // program beside it (CopyLock), so that the other copies using the set
    // can tell its entry lines from those of a copy that ended. With
    // `checkAside` the set is checked aside as DataModuleCreate does it.
    void connectTo(const QString& path, const QString& name, const SetCheck::Checker& checkAside = {});
    // Connect step of the start-up and the account-set switches: shows
    // "打开数据库错误：" + the message and returns false on failure. A set on a
    // network file system is opened with NetworkSetText shown first.
    bool connectOrReport(const QString& path, const QString& name, Messages& messages);
    static inline const QString NetworkSetText = QStringLiteral(
        "账套文件位于网络文件系统上，其文件锁不可靠，多台电脑同时使用可能损坏数据。请把账套放在本机磁盘上。");
    bool isConnected() const;
    void disconnect();

    // The connection to the open account set.
    QSqlDatabase db() const;

    // The key of a new entry form's lines (ScratchLines): this copy's token
    // and a serial, so that no other form, in this copy or another, shares it.
    QString newLinesKey();
    // This copy's token, the same for the life of the module.
    QString copyToken() const { return token_; }
    // True when the copy of the program that `token` names still uses the
    // open set (its mark beside the set file is held).
    bool copyRunning(const QString& token) const;
    // Removes the marks beside the open set of copies that ended.
    void sweepCopyMarks() const;
    OperatorContext& context() { return ctx_; }
    const OperatorContext& context() const { return ctx_; }

    // Appends one UseLog row (now, OperatorName, content). Runs inside the
    // caller's transaction when there is one. Throws DbError.
    void WriteLog(const QString& content);
    // The login notes the operator's own id (Users.id, whose last two
    // characters are OperatorID) and the name it holds now.
    void noteOperator(const QString& ownId);
    // When the name stored under the logged-in operator's own id has changed
    // since this copy first read it (at the login: another copy of the
    // program renamed him), OperatorName becomes the new name; kept when the
    // id is not on file. An operator not noted by a login (OperatorID set
    // directly) is found by his name the first time. Writers call it inside
    // their transaction before they write the name (WriteLog does). Throws
    // DbError.
    void followOperatorRename();
    // The set's parameters (Sys_Setup) into the context, remembered as what
    // this copy read of them. Throws DbError.
    void loadParameters();
    // The context takes `values` as the set's parameters (a save of them).
    void useParameters(const AccountParameters::Values& values);
    // When the set holds other parameters than this copy read last (another
    // copy saved them), the context takes them: true then. Nothing before
    // the first loadParameters(). Postings call it before their checks and
    // again inside their transaction, so that the parameters the set holds
    // when they write judge them. Throws DbError.
    bool followParameters();
    // What the program does to hear another program's commits at once (the
    // main window's watch: the renames reach the open forms, the lists run
    // again); nothing where none is set. A posting that waited for another
    // program's write calls it before it judges again.
    void setOtherCommitsCheck(std::function<bool()> check) { otherCommitsCheck_ = std::move(check); }
    bool hearsOtherCommits() const { return static_cast<bool>(otherCommitsCheck_); }
    // True when the check heard a commit that announced something.
    bool checkOtherCommits() { return otherCommitsCheck_ && otherCommitsCheck_(); }
    // The parameters this copy read last; nullopt before the first
    // loadParameters().
    const std::optional<AccountParameters::Values>& parametersRead() const { return parameters_; }
    // The name a writer stores as its operator's: OperatorName after
    // followOperatorRename. Called inside the writer's transaction. Throws
    // DbError.
    QString currentOperatorName();
    // The customer's last sale price of the part; 0 when there is none.
    Currency Get_khxsje(const QString& customerId, const QString& partId) const;
    // Rebuilds UserWarehouses: the operator's U_Ware rows, or every warehouse.
    void LoadUserWarehouses();
    // The next free two-digit operator code, nullopt when all 99 are taken.
    // Throws DbError when the operators cannot be read.
    std::optional<QString> GetUsesId() const;

    // The current time as "hhmmss" (code of a new warehouse).
    static QString GetId();
    // 1-based position of the last occurrence of sub in s; 0 when none.
    static int LastPos(const QString& sub, const QString& s);
    // Index of the first column bound to fieldName (exact comparison); 0 when none.
    static int GetDjIndex(const QStringList& columnFields, const QString& fieldName);
    // Parses "yyyy-mm-dd" optionally followed by a blank and "hh:nn:ss";
    // throws std::invalid_argument on any other text.
    static QDateTime ChangeDateTime(const QString& text);
    // The stored form of a moment: "yyyy-mm-dd hh:mm:ss".
    static QString dateTimeText(const QDateTime& moment);
    static QString nowText();

private:
    std::function<bool()> otherCommitsCheck_;
    void open(const QString& path, const QString& name, const SetCheck::Checker& checkAside);
    bool openOrReport(const QString& path, const QString& name, Messages& messages,
                      const SetCheck::Checker& checkAside);
    // Removes the partial copies of sets and of kept copies (".Dat") left
    // beside the open set.
    void sweepBesideSet() const;

    QString connection_;
    OperatorContext ctx_;
    // The operator followed: his code, his own id and the name stored under
    // it when last read.
    struct OperatorOnFile {
        QString code;
        QString id;
        QString name;
    } operatorOnFile_;
    // The parameters as this copy last read them.
    std::optional<AccountParameters::Values> parameters_;
    QString token_;
    quint64 linesSerial_ = 0;
    QString setFile_; // the file of the open set (also while reconnecting to it)
    std::unique_ptr<CopyLock> mark_;
    // The check of the set opened at start, until its verdict is settled;
    // and how a failure of it is handled.
    std::unique_ptr<SetCheck> check_;
    Messages* startMessages_ = nullptr;
    OpenFailed startOpenFailed_;
};
