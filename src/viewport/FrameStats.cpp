/*
 * Keeps a sliding window of frame times in a deque, oldest first, and computes the mean and
 * maximum on demand.
 */
#include "viewport/FrameStats.h"

#include <algorithm>

void FrameStats::addFrame(double endMilliseconds, double milliseconds)
{
    times.push_back({endMilliseconds, milliseconds});
    // Stops at the frame just added at the latest, so front() stays valid. At 1500 ms a frame that
    // ended at 500 goes, one at 501 stays.
    while (times.front().end <= endMilliseconds - kWindowMilliseconds)
        times.pop_front();
}

double FrameStats::mean() const
{
    double sum = 0.0;
    for (const Frame &frame : times)
        sum += frame.milliseconds;
    return times.empty() ? 0.0 : sum / double(times.size());
}

double FrameStats::worst() const
{
    double most = 0.0;
    for (const Frame &frame : times)
        most = std::max(most, frame.milliseconds);
    return most;
}

QString FrameStats::text(double precomputeMilliseconds) const
{
    QString out = QString("frame %1 ms mean, %2 ms worst in the last second").arg(mean(), 0, 'f', 1).arg(worst(), 0, 'f', 1);
    if (precomputeMilliseconds >= 0.0)
        out += QString("; precompute %1 ms").arg(precomputeMilliseconds, 0, 'f', 0);
    return out;
}
