// Pictures of widget editing as the performer sees it: the widget edit menu with its
// "Operations" sub-menu, the panel menu, both group dialogs, a rubber band over a
// panel, and a palette drop over a widget showing "REPLACE". They go to the build
// tree's screenshots/ folder.
#include "PanelEditingFixture.h"
#include "Screenshot.h"

#include "../ui/UiTestSupport.h"
#include "ui/MultiFieldQueryDialog.h"
#include "ui/WidgetPaletteSource.h"
#include "ui/WidgetStyle.h"
#include "widgets/WidgetActions.h"
#include "widgets/WidgetEditMenu.h"
#include "widgets/WidgetGroupDialogs.h"

namespace
{
struct WidgetEditingScreenshots : kvtest::PanelEditingFixture
{
    uitest::SystemLook look;
    juce::DocumentWindow window { "Panels", juce::Colours::black, 0 };

    void SetUp() override
    {
        PanelEditingFixture::SetUp();
        window.setUsingNativeTitleBar (true);
        window.setContentNonOwned (&view(), true);
        window.setTopLeftPosition (40, 40);
        window.setVisible (true);
        kvtest::pump (100);
    }

    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        window.clearContentComponent();
        PanelEditingFixture::TearDown();
    }

    /** Shows a menu at a point of the panel and writes the picture of it. */
    bool shot (juce::PopupMenu menu, juce::Point<int> at, const juce::String& name)
    {
        const auto written = kvtest::saveScreenshotOfNextWindow ([&]
        {
            menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea (juce::Rectangle<int> (1, 1) + panel().localPointToGlobal (at)));
        }, name);
        juce::PopupMenu::dismissAllActiveMenus();
        kvtest::pump (50);
        return written.existsAsFile();
    }

    /** Opens a dialog, writes the picture of it once it shows, and closes it with Escape. */
    static bool dialogShot (const std::function<void()> open, const juce::String& name)
    {
        MultiFieldQueryDialog::installAsDialogPresenter();
        bool written = false;
        uitest::whenModalShows ([&] (juce::Component& modal)
        {
            kvtest::pump (50);
            written = kvtest::saveScreenshot (*modal.getTopLevelComponent(), name).existsAsFile();
            modal.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
            return true;
        });
        open();
        DialogService::setPresenter (nullptr);
        return written;
    }
};

/** A palette that offers one style, as the main window's does while a row is dragged. */
struct OneStylePalette : juce::Component, WidgetPaletteSource
{
    WidgetStyle style;
    int count = 1;
    const WidgetStyle* getSelectedStyle() const override   { return &style; }
    int getDropCount() const override                      { return count; }
    bool isDropVertical() const override                   { return false; }
};
} // namespace

TEST_F (WidgetEditingScreenshots, MenusDialogsRubberBandAndReplace)
{
    auto& a = knobAt (100, 100, 120, 120);
    auto& b = knobAt (300, 120, 100, 100);
    a.setCaption ("Drive");
    b.setCaption ("Tone");
    select ({ &a, &b });

    EXPECT_TRUE (shot (WidgetEditMenu::build (a, view()), { 160, 160 }, "widget-edit-menu"));

    // The edit menu with its "Operations" open: the sub-menu's own window.
    auto menu = WidgetEditMenu::build (a, view());
    juce::PopupMenu operations;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().text == "Operations")
            operations = *it.getItem().subMenu;
    EXPECT_TRUE (shot (operations, { 360, 160 }, "widget-edit-menu-operations"));

    EXPECT_TRUE (dialogShot ([&] { WidgetGroupDialogs::showWidgetLinksDialog (a, view()); }, "widget-links-dialog"));
    EXPECT_TRUE (dialogShot ([&] { WidgetGroupDialogs::showRadioGroupsDialog (a, view()); }, "radio-groups-dialog"));
    EXPECT_EQ (a.valueState().getLinkGroup(), juce::String()) << "Escape changed nothing";

    // A rubber band from the empty corner over both knobs.
    const juce::Point<float> from (60.0f, 60.0f);
    const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    panel().mouseDown (uitest::mouseAt (panel(), from, left, from));
    panel().mouseDrag (uitest::mouseAt (panel(), { 360.0f, 190.0f }, left, from, true));
    EXPECT_TRUE (kvtest::saveScreenshot (panel(), "panel-rubber-band").existsAsFile());
    panel().mouseUp (uitest::mouseAt (panel(), { 360.0f, 190.0f }, {}, from, true));
    EXPECT_EQ (view().getNumSelectedWidgets(), 2);

    // A drop of one knob of another style over the middle of a knob.
    OneStylePalette palette;
    palette.style.name = "Knob";
    palette.style.widgetKind = VantorWidget::knob;
    palette.style.styleIndex = 3;
    juce::DragAndDropTarget::SourceDetails details ({}, &palette, a.getBounds().getCentre());
    panel().itemDragEnter (details);
    panel().itemDragMove (details);
    EXPECT_TRUE (kvtest::saveScreenshot (panel(), "panel-drop-replace").existsAsFile());
    panel().itemDragExit (details);

    EXPECT_TRUE (shot (WidgetEditMenu::build (a, view()), { 700, 100 }, "widget-edit-menu-two-selected"));

    // The menu a Shift-click opens on a knob outside edit mode, and the panel's own menu.
    EXPECT_TRUE (shot (WidgetActions::buildWidgetActionsMenu (b), { 350, 170 }, "widget-actions-menu"));
    juce::Desktop::setMousePosition (panel().localPointToGlobal (juce::Point<int> (500, 40)));
    kvtest::pump (50);
    EXPECT_TRUE (kvtest::saveScreenshotOfNextWindow ([&] { panel().showPanelMenu(); }, "panel-menu").existsAsFile());
    juce::PopupMenu::dismissAllActiveMenus();
    kvtest::pump (50);
}
