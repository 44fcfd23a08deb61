/*
 * Checks how the viewport widget turns Qt events into input states and how it words OpenGL debug
 * messages for the log. Events are built by hand and sent straight to a widget that is never
 * shown, then the global Input tables are read. Input::update() is not called here, so a press
 * stays at InputRegistered and a release at InputUnregistered.
 */
#include "viewport/GLWidget.h"
#include "viewport/Controls.h"
#include "viewport/Input.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <string>

namespace {

using vantorel::test::LogCapture;

class GLWidgetEvents : public ::testing::Test {
protected:
    void SetUp() override { Input::reset(); }
    void TearDown() override { Input::reset(); }

    // Delivers one key event synchronously and keeps its accepted flag, which shows whether the
    // widget took the event or ignored it.
    void key(QEvent::Type type, int code, bool autoRepeat)
    {
        QKeyEvent event(type, code, Qt::NoModifier, QString(), autoRepeat);
        QCoreApplication::sendEvent(&widget, &event);
        accepted = event.isAccepted();
    }

    GLWidget widget{nullptr};
    bool accepted = false;
};

TEST_F(GLWidgetEvents, AutoRepeatNeverReachesTheKeyTable)
{
    key(QEvent::KeyPress, Qt::Key_W, true);
    EXPECT_FALSE(accepted);
    EXPECT_EQ(Input::keyState(Qt::Key_W), InputUntracked);

    key(QEvent::KeyPress, Qt::Key_W, false);
    EXPECT_EQ(Input::keyState(Qt::Key_W), InputRegistered);
    // Auto-repeat can deliver releases while the key is still down; taking one would end the hold
    // early.
    key(QEvent::KeyRelease, Qt::Key_W, true);
    EXPECT_FALSE(accepted);
    EXPECT_EQ(Input::keyState(Qt::Key_W), InputRegistered);
    key(QEvent::KeyRelease, Qt::Key_W, false);
    EXPECT_EQ(Input::keyState(Qt::Key_W), InputUnregistered);
}

TEST_F(GLWidgetEvents, ShiftedLetterUsesTheSameCode)
{
    // Shift changes the text but not the key code, so a later release without Shift still finds
    // the same entry.
    QKeyEvent event(QEvent::KeyPress, Qt::Key_W, Qt::ShiftModifier, "W");
    QCoreApplication::sendEvent(&widget, &event);
    EXPECT_EQ(Input::keyState(Qt::Key_W), InputRegistered);
}

TEST_F(GLWidgetEvents, MousePressRecordsOnlyTheCausingButton)
{
    // The third argument is the button that caused the event, the fourth all buttons now down.
    // Left is down here but must stay untracked, so the handler has to go by the cause.
    QMouseEvent right(QEvent::MouseButtonPress, QPointF(5, 5), Qt::RightButton, Qt::RightButton | Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &right);
    EXPECT_EQ(Input::buttonState(Qt::RightButton), InputRegistered);
    EXPECT_EQ(Input::buttonState(Qt::LeftButton), InputUntracked);

    QMouseEvent left(QEvent::MouseButtonPress, QPointF(5, 5), Qt::LeftButton, Qt::RightButton | Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &left);
    EXPECT_EQ(Input::buttonState(Qt::LeftButton), InputRegistered);

    // On a release the fourth argument holds what is still down, here the left button, whose state
    // must not change.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), Qt::RightButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &release);
    EXPECT_EQ(Input::buttonState(Qt::RightButton), InputUnregistered);
    EXPECT_EQ(Input::buttonState(Qt::LeftButton), InputRegistered);
}

TEST_F(GLWidgetEvents, ConstructorSetsFocusAndTracking)
{
    // Key events need focus, which WheelFocus lets the widget take by tab, click or wheel.
    // Tracking brings mouse moves with no button held.
    EXPECT_EQ(widget.focusPolicy(), Qt::WheelFocus);
    EXPECT_TRUE(widget.hasMouseTracking());
    EXPECT_TRUE(widget.acceptDrops());
}

// F1 prints the controls at once; the key still reaches the key table like any other.
TEST_F(GLWidgetEvents, F1PrintsTheControls)
{
    // Capture must begin before the key is sent, because the text is printed while the event is
    // handled.
    testing::internal::CaptureStdout();
    key(QEvent::KeyPress, Qt::Key_F1, false);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), Controls::text().toStdString());
    EXPECT_EQ(Input::keyState(Qt::Key_F1), InputRegistered);
    // indexOf() gives -1 when nothing is found, so this asks that the controls mention F12.
    EXPECT_NE(Controls::text().indexOf("F12"), -1);
}

struct LogCase {
    const char *name;
    // Chooses between the two message sources that Qt lets a program create.
    bool thirdParty;
    QOpenGLDebugMessage::Severity severity;
    QOpenGLDebugMessage::Type type;
    // The whole entry. It opens with a mark for the severity: ~~ low, !~ medium, !! high, --
    // notification, and no mark for an invalid one.
    const char *expected;
};

class GLWidgetLog : public ::testing::TestWithParam<LogCase> {};

TEST_P(GLWidgetLog, FormatsOneEntry)
{
    const LogCase &c = GetParam();
    // The id 7 is in none of the expected entries: the log leaves it out.
    const QOpenGLDebugMessage msg = c.thirdParty
        ? QOpenGLDebugMessage::createThirdPartyMessage("T", 7, c.severity, c.type)
        : QOpenGLDebugMessage::createApplicationMessage("T", 7, c.severity, c.type);
    GLWidget widget(nullptr);
    LogCapture log;
    // The slot is found by its name at run time, so renaming it fails here and not in the
    // compiler. The direct connection runs it before the log is read.
    ASSERT_TRUE(QMetaObject::invokeMethod(&widget, "messageLogged", Qt::DirectConnection, Q_ARG(QOpenGLDebugMessage, msg)));
    // Ends the test unless there is exactly one entry, since reading element 0 of an empty list is
    // undefined.
    ASSERT_EQ(log.entries().size(), 1u);
    EXPECT_EQ(log.entries()[0], c.expected);
}

// Items are the header, "\n", the text and "\n", joined by the stream's single spaces.
const LogCase kLogCases[] = {
    {"LowPerformance", false, QOpenGLDebugMessage::LowSeverity, QOpenGLDebugMessage::PerformanceType,
     "~~ (ApplicationSource : PerformanceType) \n T \n"},
    {"HighError", false, QOpenGLDebugMessage::HighSeverity, QOpenGLDebugMessage::ErrorType,
     "!! (ApplicationSource : ErrorType) \n T \n"},
    {"MediumDeprecated", true, QOpenGLDebugMessage::MediumSeverity, QOpenGLDebugMessage::DeprecatedBehaviorType,
     "!~ (ThirdPartySource : DeprecatedBehaviorType) \n T \n"},
    {"NotificationMarker", true, QOpenGLDebugMessage::NotificationSeverity, QOpenGLDebugMessage::MarkerType,
     "-- (ThirdPartySource : MarkerType) \n T \n"},
    {"UnknownSeverityStartsWithParen", false, QOpenGLDebugMessage::InvalidSeverity, QOpenGLDebugMessage::OtherType,
     " (ApplicationSource : OtherType) \n T \n"},
    {"InvalidTypeAppendsNothing", false, QOpenGLDebugMessage::LowSeverity, QOpenGLDebugMessage::InvalidType,
     "~~ (ApplicationSource : ) \n T \n"},
    {"GroupPop", false, QOpenGLDebugMessage::LowSeverity, QOpenGLDebugMessage::GroupPopType,
     "~~ (ApplicationSource : GroupPopType) \n T \n"},
};

INSTANTIATE_TEST_SUITE_P(GLWidget, GLWidgetLog, ::testing::ValuesIn(kLogCases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
