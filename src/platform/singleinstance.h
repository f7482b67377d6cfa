#pragma once

#include <QString>
#include <memory>

class QLockFile;

// One running copy per user: a lock file named after the program's instance
// name in the user's runtime folder. The lock is held while the object lives
// and is released when the process ends, even by a crash.
class SingleInstance {
public:
    // `folder` empty: the user's runtime folder (else the temporary folder).
    explicit SingleInstance(const QString& name, const QString& folder = {});
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // False when another copy holds the lock.
    bool acquired() const { return acquired_; }
    QString lockPath() const { return path_; }

private:
    QString path_;
    std::unique_ptr<QLockFile> lock_;
    bool acquired_ = false;
};
