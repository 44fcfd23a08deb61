/*
 * Checks the main window from the outside: its form's object names and structure, the viewport's
 * layout and focus, the status bar's text and the menu actions. Each test builds its own
 * MainWindow and reaches the widgets through form(). Only the stats test waits for rendered
 * frames; the others look at the window straight after construction or after triggering an action.
 */
#include "app/MainWindow.h"

#include "renderer/Renderer.h"
#include "support/WidgetRun.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QRegularExpression>
#include <QToolBar>

namespace {

TEST(MainWindow, FormObjectsCarryTheirNames)
{
    MainWindow window;
    const Ui::MainWindowClass &ui = window.form();
    const std::pair<QObject *, const char *> named[] = {
        {&window, "MainWindowClass"},   {ui.actionExit, "actionExit"},
        {ui.actionOpen_Material, "actionOpen_Material"}, {ui.centralWidget, "centralWidget"},
        {ui.verticalLayout, "verticalLayout"}, {ui.tabWidget, "tabWidget"},
        {ui.renderTab, "renderTab"},     {ui.verticalLayout_2, "verticalLayout_2"},
        {ui.openGLWidget, "openGLWidget"}, {ui.menuBar, "menuBar"},
        {ui.menuFile, "menuFile"},       {ui.mainToolBar, "mainToolBar"},
        {ui.statusBar, "statusBar"},
    };
    for (const auto &[object, name] : named) {
        // ASSERT ends the test here, before the next line would dereference a null pointer.
        ASSERT_NE(object, nullptr) << name;
        EXPECT_EQ(object->objectName(), name);
    }
    // Parentage ties the viewport to the tab's page, and the window's own accessors must return
    // the same objects as the form.
    EXPECT_EQ(ui.openGLWidget->parent(), ui.renderTab);
    EXPECT_EQ(window.centralWidget(), ui.centralWidget);
    EXPECT_EQ(window.menuBar(), ui.menuBar);
    EXPECT_EQ(window.statusBar(), ui.statusBar);
}

TEST(MainWindow, MenuToolBarStatusBarAndTab)
{
    MainWindow window;
    const Ui::MainWindowClass &ui = window.form();
    EXPECT_EQ(window.windowTitle(), "Vantorel");
    // windowState() is a set of flags, so the maximized bit is tested by itself.
    EXPECT_TRUE(window.windowState() & Qt::WindowMaximized);

    const QList<QAction *> menus = ui.menuBar->actions();
    // The sizes are asserted, not just expected, because the lines after them index into the
    // lists.
    ASSERT_EQ(menus.size(), 1);
    EXPECT_EQ(menus[0]->text(), "File");
    EXPECT_EQ(menus[0]->menu(), ui.menuFile);
    const QList<QAction *> items = ui.menuFile->actions();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0], ui.actionOpen_Material);
    EXPECT_EQ(items[0]->text(), "Open Material");
    EXPECT_TRUE(items[0]->isEnabled());
    EXPECT_EQ(items[1], ui.actionExit);
    EXPECT_EQ(items[1]->text(), "Exit");

    EXPECT_TRUE(ui.mainToolBar->actions().isEmpty());
    EXPECT_EQ(window.toolBarArea(ui.mainToolBar), Qt::TopToolBarArea);
    EXPECT_TRUE(ui.statusBar->currentMessage().isEmpty());

    ASSERT_EQ(ui.tabWidget->count(), 1);
    EXPECT_EQ(ui.tabWidget->currentIndex(), 0);
    EXPECT_EQ(ui.tabWidget->tabText(0), "3D View");
    EXPECT_EQ(ui.tabWidget->widget(0), ui.renderTab);
}

TEST(MainWindow, ViewportFillsTheTabWithoutSpacingOrMargins)
{
    MainWindow window;
    const Ui::MainWindowClass &ui = window.form();
    // Both layouts are cast to the base class so that the braced list has a single element type.
    for (QLayout *layout : {static_cast<QLayout *>(ui.verticalLayout), static_cast<QLayout *>(ui.verticalLayout_2)}) {
        EXPECT_EQ(layout->spacing(), 0);
        EXPECT_EQ(layout->contentsMargins(), QMargins(0, 0, 0, 0));
    }
    EXPECT_EQ(ui.verticalLayout_2->count(), 1);
    EXPECT_EQ(ui.verticalLayout_2->itemAt(0)->widget(), ui.openGLWidget);
    EXPECT_EQ(ui.verticalLayout->itemAt(0)->widget(), ui.tabWidget);
}

// The viewport has the keyboard from the start: keys 1 and 2 work without a click first.
TEST(MainWindow, ViewportHasTheKeyboardFocus)
{
    MainWindow window;
    // focusWidget() gives the child that would receive the keyboard once the window is active, so
    // the check does not depend on the window system activating it.
    EXPECT_EQ(window.focusWidget(), window.form().openGLWidget);
}

// --stats puts the frame and precompute times in the status bar; without it the bar stays empty.
TEST(MainWindow, StatsOnlyWithTheOption)
{
    for (const bool stats : {false, true}) {
        SCOPED_TRACE(stats ? "--stats" : "no options");
        // Built anew in each pass, since the options are moved into the window.
        ViewportOptions options;
        options.stats = stats;
        MainWindow window(nullptr, std::move(options));
        GLWidget &viewport = *window.form().openGLWidget;
        // The renderer is created in initializeGL, which runs only once events are processed, so
        // the test waits for it before using the pointer.
        ASSERT_TRUE(vantorel::test::spin([&] { return viewport.sceneRenderer() != nullptr; }));
        // The first paint only starts the clock. The second records a frame and emits the text at
        // once, as lastStatsShown starts far in the past; further texts come at least 250 ms
        // apart.
        vantorel::test::waitFrames(viewport, 6);
        const QString shown = window.form().statusBar->currentMessage();
        if (!stats) {
            EXPECT_TRUE(shown.isEmpty()) << shown.toStdString();
            // Negative means not measured: without the option timePrecompute stays off.
            EXPECT_LT(viewport.sceneRenderer()->skyLight.precomputeMilliseconds, 0.0);
            continue;
        }
        // The precompute part is required here, and FrameStats::text adds it only for a time that
        // is not negative, so a match also shows that a measured value reached the text.
        EXPECT_TRUE(QRegularExpression("^frame \\d+\\.\\d ms mean, \\d+\\.\\d ms worst in the last second; precompute \\d+ ms$")
                        .match(shown)
                        .hasMatch())
            << shown.toStdString();
        EXPECT_GT(viewport.sceneRenderer()->skyLight.precomputeMilliseconds, 0.0);
    }
}

TEST(MainWindow, OpenMaterialDoesNothingAndExitCloses)
{
    MainWindow window;
    const Ui::MainWindowClass &ui = window.form();
    // The test never calls show(), so the window has to be visible from its construction.
    ASSERT_TRUE(window.isVisible());
    ui.actionOpen_Material->trigger();
    EXPECT_TRUE(window.isVisible());
    ui.actionExit->trigger();
    // No events are processed between the trigger and this check, so the action has to close the
    // window directly and not through a queued call.
    EXPECT_FALSE(window.isVisible());
}

} // namespace
