/*
 * Routes Qt's log to the innermost living capture. Captures nest like a stack, so they must be
 * destroyed in reverse order of construction.
 */
#include "support/LogCapture.h"

#include <QString>

namespace vantorel::test {

namespace {
// The static handler receives no object, so it finds one here.
LogCapture *activeCapture = nullptr;
}

LogCapture::LogCapture()
    : outer(activeCapture)
{
    activeCapture = this;
    previous = qInstallMessageHandler(&LogCapture::handler);
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(previous);
    activeCapture = outer;
}

void LogCapture::handler(QtMsgType, const QMessageLogContext &, const QString &message)
{
    if (activeCapture)
        activeCapture->entries_.push_back(message.toStdString());
}

} // namespace vantorel::test
