#include "tdm.h"

#include "copylock.h"
#include "messages.h"
#include "networkfs.h"
#include "partialfile.h"
#include "scratchlines.h"
#include "sql.h"
#include "storageerror.h"

#include <QDate>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <atomic>
#include <stdexcept>

namespace {
TDM* g_instance = nullptr;

QString nextConnectionName() {
    static std::atomic<int> n{0};
    return QStringLiteral("account-%1").arg(++n);
}
} // namespace

TDM::TDM() : connection_(nextConnectionName()), token_(CopyLock::newToken()) {}

TDM::~TDM() {
    disconnect();
    mark_.reset();
    if (g_instance == this) g_instance = nullptr;
}

TDM* TDM::instance() {
    return g_instance;
}
void TDM::setInstance(TDM* dm) {
    g_instance = dm;
}

bool TDM::DataModuleCreate(const Chooser& chooser, Messages& messages, const OpenFailed& openFailed,
                           const SetCheck::Checker& checkAside) {
    QString path;
    QString name;
    try {
        AccountSetRegistry registry;
        std::vector<RegistryRow> defaults = registry.defaultRows();
        if (!defaults.empty()) {
            path = defaults.front().DB_Path;
            name = defaults.front().DB_Name;
        } else {
            // No set is marked: an empty registry gets the row of the fallback
            // set; existing rows keep their paths. The operator then chooses,
            // and the chosen row becomes the default for the next start.
            if (registry.rows().empty()) {
                registry.add(QStringLiteral("默认账套"), QStringLiteral("data/test.mdb"),
                             QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")), true);
            }
            std::optional<RegistryRow> chosen = chooser(registry);
            if (!chosen) return false;
            const RegistryRow row = *chosen;
            registry.markDefault(row.id);
            path = row.DB_Path;
            name = row.DB_Name;
        }
    } catch (const DbError& e) {
        messages.information(Messages::SystemInfo(), QStringLiteral("打开系统错误：") + e.message());
        return false;
    }
    startMessages_ = &messages;
    startOpenFailed_ = openFailed;
    bool connected = false;
    if (!openFailed) {
        connected = openOrReport(path, name, messages, checkAside);
    } else {
        try {
            open(path, name, checkAside);
            connected = true;
        } catch (const DbError& e) {
            connected = openFailed(path, name, e.message());
        }
    }
    if (connected) sweepBesideSet();
    return connected;
}

QString TDM::awaitCheck() {
    if (!check_) return {};
    QString problem = check_->wait();
    if (storageFault(problem) == StorageFault::Locked) {
        // Another program held the set while it was checked aside: a lock,
        // not damage. The check runs again here, waiting for that program
        // as a save waits for it (the window with 停止, where the program
        // has one); 停止 leaves the lock's message, never a damaged set's.
        try {
            QSqlQuery q = Sql::exec(db(), QStringLiteral("pragma quick_check(1)"));
            const QString verdict = Sql::next(q) ? q.value(0).toString() : QString();
            q.finish();
            problem = verdict == QLatin1String("ok")
                          ? QString()
                          : damagedFileMessage(db().databaseName(),
                                               verdict.isEmpty() ? QStringLiteral("quick_check") : verdict);
        } catch (const DbError& e) {
            problem = e.message();
        }
    }
    if (problem.isEmpty()) check_.reset();
    return problem;
}

bool TDM::handleFailedCheck() {
    const QString problem = awaitCheck();
    if (problem.isEmpty()) return isConnected();
    const QString path = ctx_.CurrentDBPath;
    const QString name = ctx_.CurrentDBName;
    disconnect();
    // The set was never used: this copy's mark goes with it.
    mark_.reset();
    setFile_.clear();
    bool connected = false;
    if (startOpenFailed_) {
        connected = startOpenFailed_(path, name, problem);
    } else if (startMessages_) {
        startMessages_->information(Messages::SystemInfo(), QStringLiteral("打开数据库错误：") + problem);
    }
    if (connected) sweepBesideSet();
    return connected;
}

void TDM::sweepBesideSet() const {
    const QFileInfo set(db().databaseName());
    // Written there: the sets (a restore writes the set's file) and the
    // copies kept beside the set before a restore or an initialisation.
    const PartialTargets sets = filesLike(set.fileName());
    sweepPartials(set.absolutePath(), [&sets](const QString& name) {
        return sets(name) || name.endsWith(QStringLiteral(".Dat"), Qt::CaseInsensitive);
    });
}

void TDM::connectTo(const QString& path, const QString& name, const SetCheck::Checker& checkAside) {
    open(path, name, checkAside);
}

void TDM::open(const QString& path, const QString& name, const SetCheck::Checker& checkAside) {
    disconnect();
    const QString file = AccountSetRegistry::resolvePath(path);
    QSqlDatabase db = Sql::openFile(connection_, file, !checkAside);
    // A file of ours always has the operators table; anything else is not an account set.
    if (!Sql::tableExists(db, QStringLiteral("Users"))) {
        Sql::closeConnection(connection_);
        throw DbError(QStringLiteral("不是有效的账套数据库：") + file);
    }
    ctx_.CurrentDBPath = path;
    ctx_.CurrentDBName = name;
    // The mark stays while the module reconnects to the same file: the open
    // forms keep their lines.
    const QString absolute = QFileInfo(file).absoluteFilePath();
    if (!mark_ || setFile_ != absolute) {
        mark_.reset();
        setFile_ = absolute;
        mark_ = std::make_unique<CopyLock>(setFile_, token_);
    }
    // Started once the set was read above: a save another program left
    // unfinished has been undone, and the check reads what was committed.
    if (checkAside) {
        check_ = std::make_unique<SetCheck>(file, checkAside);
        check_->guard(db);
    }
}

bool TDM::connectOrReport(const QString& path, const QString& name, Messages& messages) {
    return openOrReport(path, name, messages, {});
}

bool TDM::openOrReport(const QString& path, const QString& name, Messages& messages,
                       const SetCheck::Checker& checkAside) {
    try {
        open(path, name, checkAside);
        // Shared over a network the set is at risk; it opens all the same.
        if (NetworkFs::isOnNetwork(setFile_)) messages.information(Messages::SystemInfo(), NetworkSetText);
        return true;
    } catch (const DbError& e) {
        messages.information(Messages::SystemInfo(), QStringLiteral("打开数据库错误：") + e.message());
        return false;
    }
}

bool TDM::isConnected() const {
    return QSqlDatabase::contains(connection_) && QSqlDatabase::database(connection_, false).isOpen();
}

void TDM::disconnect() {
    // The guard leaves the connection before it closes.
    check_.reset();
    Sql::closeConnection(connection_);
}

QSqlDatabase TDM::db() const {
    return QSqlDatabase::database(connection_, false);
}

QString TDM::newLinesKey() {
    return ScratchLines::key(token_, ++linesSerial_);
}

bool TDM::copyRunning(const QString& token) const {
    if (token == token_) return true;
    if (setFile_.isEmpty()) return false;
    return CopyLock::isHeld(setFile_, token);
}

void TDM::sweepCopyMarks() const {
    if (!setFile_.isEmpty()) CopyLock::sweep(setFile_);
}

void TDM::WriteLog(const QString& content) {
    // Alone, a row that waits for another program's write as a save does.
    Transaction t(db());
    Sql::exec(db(), QStringLiteral("insert into UseLog(Date_Time,U_Name,Content) values(:v0,:v1,:v2)"),
              {nowText(), currentOperatorName(), content});
    t.commit();
}

void TDM::noteOperator(const QString& ownId) {
    operatorOnFile_ = {ctx_.OperatorID, ownId, ctx_.OperatorName};
}

void TDM::followOperatorRename() {
    if (ctx_.OperatorID.isEmpty()) return;
    // The first sight of an operator no login noted only notes his id.
    if (operatorOnFile_.code != ctx_.OperatorID) {
        const QVariant id = Sql::scalar(
            db(),
            QStringLiteral("select id from Users where U_Name=:v0 collate binary order by rowid limit 1"),
            {ctx_.OperatorName});
        if (!id.isValid()) return;
        noteOperator(id.toString());
        return;
    }
    const QVariant stored =
        Sql::scalar(db(), QStringLiteral("select U_Name from Users where id=:v0 order by rowid limit 1"),
                    {operatorOnFile_.id});
    if (!stored.isValid() || stored.toString().isEmpty()) return;
    const QString name = stored.toString();
    if (name == operatorOnFile_.name) return;
    operatorOnFile_.name = name;
    ctx_.OperatorName = name;
}

void TDM::loadParameters() {
    useParameters(AccountParameters::read(db()));
}

void TDM::useParameters(const AccountParameters::Values& values) {
    AccountParameters::apply(ctx_, values);
    parameters_ = values;
}

bool TDM::followParameters() {
    if (!parameters_) return false;
    const AccountParameters::Values stored = AccountParameters::read(db());
    if (stored == *parameters_) return false;
    useParameters(stored);
    return true;
}

QString TDM::currentOperatorName() {
    followOperatorRename();
    return ctx_.OperatorName;
}

Currency TDM::Get_khxsje(const QString& customerId, const QString& partId) const {
    QVariant v = Sql::scalar(db(), QStringLiteral("select je from khxsje where c_id=:v0 and p_id=:v1"),
                             {customerId, partId});
    return Currency::fromVariant(v);
}

void TDM::LoadUserWarehouses() {
    QStringList list = Sql::texts(
        db(), QStringLiteral("select w_name from U_Ware where U_Name=:v0 collate binary order by id"),
        {ctx_.OperatorName});
    if (list.isEmpty())
        list = Sql::texts(db(), QStringLiteral("select W_Name from WareBasic order by rowid"));
    ctx_.UserWarehouses = list;
}

std::optional<QString> TDM::GetUsesId() const {
    QSet<int> taken;
    int greatest = 0;
    bool any = false;
    QSqlQuery q = Sql::exec(db(), QStringLiteral("select id from Users"));
    while (Sql::next(q)) {
        const QString id = q.value(0).toString();
        if (id.size() != 2 || !id[0].isDigit() || !id[1].isDigit()) continue;
        const int n = id.toInt();
        taken.insert(n);
        greatest = std::max(greatest, n);
        any = true;
    }
    // The next code after the greatest; when that runs past 99 or is taken,
    // the smallest free one. Never a three-digit code, never a taken one.
    int candidate = any ? greatest + 1 : 2;
    if (candidate <= 99 && !taken.contains(candidate))
        return QStringLiteral("%1").arg(candidate, 2, 10, QLatin1Char('0'));
    for (int n = 1; n <= 99; ++n)
        if (!taken.contains(n)) return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
    return std::nullopt;
}

QString TDM::GetId() {
    return QTime::currentTime().toString(QStringLiteral("HHmmss"));
}

int TDM::LastPos(const QString& sub, const QString& s) {
    if (sub.isEmpty()) return 0;
    return s.lastIndexOf(sub) + 1;
}

int TDM::GetDjIndex(const QStringList& columnFields, const QString& fieldName) {
    const int i = columnFields.indexOf(fieldName);
    return i < 0 ? 0 : i;
}

QDateTime TDM::ChangeDateTime(const QString& text) {
    static const QRegularExpression re(
        QStringLiteral(R"(^\s*(\d{1,4})-(\d{1,2})-(\d{1,2})(?:\s+(\d{1,2}):(\d{1,2})(?::(\d{1,2}))?)?\s*$)"));
    const auto m = re.match(text);
    if (m.hasMatch()) {
        const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        QTime t(0, 0, 0);
        if (!m.captured(4).isEmpty())
            t = QTime(m.captured(4).toInt(), m.captured(5).toInt(),
                      m.captured(6).isEmpty() ? 0 : m.captured(6).toInt());
        if (d.isValid() && t.isValid()) return QDateTime(d, t);
    }
    throw std::invalid_argument(QStringLiteral("“%1”不是有效的日期时间").arg(text).toStdString());
}

QString TDM::dateTimeText(const QDateTime& moment) {
    return moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString TDM::nowText() {
    return dateTimeText(QDateTime::currentDateTime());
}
