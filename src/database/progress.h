#pragma once

#include <QString>
#include <QtGlobal>

// How far a long piece of work (a copy of an account set, an initialisation)
// has come. The work calls report() as it goes, possibly from a worker
// thread; whoever shows it (a progress window) takes care of the thread.
class Progress {
public:
    virtual ~Progress() = default;
    // `what` names the step ("正在备份数据…"); `done` of `total` in any unit,
    // `total` 0 when it is not known.
    virtual void report(const QString& what, qint64 done, qint64 total) = 0;
};

// For work whose progress nobody watches.
class NoProgress : public Progress {
public:
    void report(const QString&, qint64, qint64) override {}
};
