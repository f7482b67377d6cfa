#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

// The automatic-backup timer (Timer1): fires every `hours` hours while
// enabled. It counts hours on a one-hour timer, so any number of hours works
// (a single timer of hours × 3,600,000 ms would overflow past 596 hours);
// 0 or fewer hours never fire.
class BackupTimer : public QObject {
    Q_OBJECT
public:
    explicit BackupTimer(QObject* parent = nullptr);

    // From "SysSetup.ini" [F_Bf]: CheckBox1 (on) and AdvEdit3 (hours).
    void configure(bool enabled, int hours);
    bool isEnabled() const { return enabled_; }
    int hours() const { return hours_; }
    // True while the hour timer runs (enabled with at least one hour).
    bool isActive() const { return tick_.isActive(); }

    // One hour has passed; fires when the interval is complete.
    void hourElapsed();

    std::function<void()> fire;

private:
    QTimer tick_;
    bool enabled_ = false;
    int hours_ = 0;
    int elapsed_ = 0;
};
