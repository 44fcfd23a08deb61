#pragma once

#include <QtGlobal>

#include <string>
#include <vector>

namespace vantorel::test {

// Records every message sent to Qt's log while alive, formatted exactly as the debug stream
// composed it (items separated by single spaces). Restores the previous handler on destruction.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    const std::vector<std::string> &entries() const { return entries_; }
    void clear() { entries_.clear(); }

private:
    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &message);

    std::vector<std::string> entries_;
    QtMessageHandler previous = nullptr;
    LogCapture *outer = nullptr;
};

} // namespace vantorel::test
