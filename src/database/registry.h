#pragma once

#include <QSqlDatabase>
#include <QString>
#include <vector>

// One row of the account-set registry "data/basicDB.mdb", table DB.
struct RegistryRow {
    int id = 0;
    QString DB_Name;
    QString rq;
    QString DB_Path; // as stored: absolute, or relative to the program folder
    int zt = 0;      // TAccountSetRole
};

// The account-set registry on a connection of its own.
class AccountSetRegistry {
public:
    // The registry beside the program.
    static QString defaultFile();

    // Opens an existing registry file; throws DbError when it is missing,
    // damaged, not a database or has no table DB.
    explicit AccountSetRegistry(const QString& file = defaultFile());
    ~AccountSetRegistry();
    AccountSetRegistry(const AccountSetRegistry&) = delete;
    AccountSetRegistry& operator=(const AccountSetRegistry&) = delete;

    // Creates a new registry file with an empty table DB (fails when the file exists).
    static void createFile(const QString& file);

    QSqlDatabase db() const;
    const QString& file() const { return file_; }

    std::vector<RegistryRow> rows() const;        // "select * from DB", in id order
    std::vector<RegistryRow> defaultRows() const; // rows with zt = 1
    // Marks one row as the default set, every other row as not default.
    void markDefault(int id);
    // Appends a row and returns its id; with isDefault the other rows lose their mark.
    int add(const QString& name, const QString& path, const QString& rq, bool isDefault);
    // Deletes every row with this path.
    void removeByPath(const QString& path);

    // The file a stored DB_Path names: relative paths are read against the program folder.
    static QString resolvePath(const QString& dbPath);

private:
    QString file_;
    QString connection_;
};
