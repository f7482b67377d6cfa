#pragma once

#include <QString>

// The mark of a running copy of the program beside a file that several
// copies may use at once (an account set): a hidden file
// ".<file name>.<token>.run" that the copy holds locked while it runs. The
// lock goes with the process, also when it is killed; so a mark whose lock
// is free, or a token without a mark, belongs to a copy that no longer runs.
// A mark appears under its name only once it is locked.
class CopyLock {
public:
    // Makes and locks the mark of `token` beside `file`. held() is false when
    // the mark cannot be made (a folder the program may not write).
    CopyLock(const QString& file, const QString& token);
    ~CopyLock(); // removes the mark and releases it
    CopyLock(const CopyLock&) = delete;
    CopyLock& operator=(const CopyLock&) = delete;

    bool held() const { return fd_ >= 0; }
    QString file() const { return file_; }
    QString token() const { return token_; }

    // A new random token: 16 lowercase hexadecimal digits.
    static QString newToken();
    // True for the text of a token as newToken() makes them.
    static bool isToken(const QString& text);
    // The mark of `token` beside `file`.
    static QString markPath(const QString& file, const QString& token);
    // True when a running copy holds the mark of `token` beside `file`. A
    // mark that cannot be read (another user's) counts as held.
    static bool isHeld(const QString& file, const QString& token);
    // Removes the marks beside `file` that no running copy holds (only files
    // named as this class names them); returns how many went.
    static int sweep(const QString& file);

private:
    QString file_;
    QString token_;
    QString path_;
    int fd_ = -1;
};
