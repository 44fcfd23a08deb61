#pragma once

#include <QString>

#include <deque>

// The frame times of the last second and the last precompute's time, for `vantorel --stats`.
class FrameStats {
public:
    static constexpr double kWindowMilliseconds = 1000.0;

    // A frame of `milliseconds` that ended at `endMilliseconds` (any steady clock); frames that
    // ended a second or more before it are forgotten.
    void addFrame(double endMilliseconds, double milliseconds);

    int frames() const { return int(times.size()); }
    double mean() const;
    double worst() const;

    // "frame 84.1 ms mean, 97.3 ms worst in the last second; precompute 1520 ms", the precompute
    // left out while it is negative (not measured yet).
    QString text(double precomputeMilliseconds) const;

private:
    struct Frame {
        double end;
        double milliseconds;
    };
    std::deque<Frame> times;
};
