/*
 * Counts hourly ticks and calls fire once every configured number of hours, and configure restarts
 * the count from zero.
 */
#include "backuptimer.h"

BackupTimer::BackupTimer(QObject* parent) : QObject(parent) {
    tick_.setInterval(3'600'000);
    connect(&tick_, &QTimer::timeout, this, &BackupTimer::hourElapsed);
}

void BackupTimer::configure(bool enabled, int hours) {
    enabled_ = enabled;
    hours_ = hours;
    elapsed_ = 0;
    if (enabled_ && hours_ > 0)
        tick_.start();
    else
        tick_.stop();
}

void BackupTimer::hourElapsed() {
    if (!enabled_ || hours_ <= 0) return;
    // With hours 3, ticks one and two return early, and tick three resets the count and fires.
    if (++elapsed_ < hours_) return;
    elapsed_ = 0;
    if (fire) fire();
}
