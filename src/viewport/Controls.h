#pragma once

#include <QString>

// The viewport's keys, mouse and drops as `vantorel --help` and F1 print them: one table, so the
// two cannot disagree.
struct Controls {
    static QString text();
};
