#include "support/LogCapture.h"

#include <QString>

namespace vantorel::test {

namespace {
LogCapture *g_active = nullptr;
}

LogCapture::LogCapture()
    : m_outer(g_active)
{
    g_active = this;
    m_previous = qInstallMessageHandler(&LogCapture::handler);
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(m_previous);
    g_active = m_outer;
}

void LogCapture::handler(QtMsgType, const QMessageLogContext &, const QString &message)
{
    if (g_active)
        g_active->m_entries.push_back(message.toStdString());
}

} // namespace vantorel::test
