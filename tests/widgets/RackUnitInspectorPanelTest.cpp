// "Panel Properties": the twelve textures and the custom colour set the shown panel's
// style and colour, the frame follows, and every change asks for the gig to be saved.
// Pictures of the page on each texture and on the custom colour go to screenshots/.
#include "PanelEditingFixture.h"
#include "Screenshot.h"

#include "widgets/RackUnitInspectorPanel.h"

namespace
{
struct PanelInspector : kvtest::PanelEditingFixture
{
    RackUnitInspectorPanel inspector;

    void SetUp() override
    {
        PanelEditingFixture::SetUp();
        inspector.setSize (640, 180);
    }

    /** The page above the panel it shows, as one picture. */
    void shot (const juce::String& name)
    {
        kvtest::pump (300);   // the frame's animation
        auto image = kvtest::render (1200, 580, [&] (juce::Graphics& g)
        {
            g.fillAll (juce::Colours::black);
            inspector.paintEntireComponent (g, true);
            g.setOrigin (0, 180);
            panel().paintEntireComponent (g, true);
        });
        EXPECT_TRUE (kvtest::saveScreenshot (image, name).existsAsFile());
    }
};
} // namespace

TEST_F (PanelInspector, EachTextureAndTheCustomColourStyleThePanel)
{
    knobAt (100, 100);
    inspector.setPanel (&panel());
    EXPECT_EQ (inspector.getStyleIndicator().getBounds(), inspector.getIndicatorBounds (0));

    for (int style = 0; style < 12; ++style)
    {
        r.rack.setChangedFlag (false);
        inspector.getStyleButton (style).triggerClick();
        kvtest::pump (20);
        EXPECT_EQ (panel().getStyleCode(), style);
        EXPECT_TRUE (r.rack.hasChangedSinceSaved()) << "style " << style;
        shot ("panel-inspector-texture-" + juce::String (style + 1));
    }

    // "Custom Color" gives the plain fill at once; a colour picked is stored opaque.
    r.rack.setChangedFlag (false);
    inspector.getColourButton().triggerClick();
    kvtest::pump (20);
    EXPECT_EQ (panel().getStyleCode(), RackUnitInspectorPanel::customColourStyle);
    inspector.getColourButton().colour = juce::Colour (0x00336699);
    inspector.getColourButton().sendSynchronousChangeMessage();
    EXPECT_EQ (panel().getColour(), 0xff336699u);
    EXPECT_TRUE (r.rack.hasChangedSinceSaved());
    juce::PopupMenu::dismissAllActiveMenus();
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    shot ("panel-inspector-custom-colour");

    const auto element = panel().createXml (false);
    EXPECT_EQ (element->getIntAttribute ("style"), 1024);
    EXPECT_EQ (element->getStringAttribute ("color"), "ff336699");
}

TEST_F (PanelInspector, TheFrameStandsOnTheShownPanelsStyleAndADeletedPanelIsLetGo)
{
    struct Case { int style; int expectedButtonStyle; };
    for (auto c : { Case { 7, 7 }, Case { 1024, 1024 }, Case { 40, 0 } })
    {
        panel().setStyleCode (c.style);
        inspector.setPanel (&panel());
        EXPECT_EQ (inspector.getStyleIndicator().getBounds(), inspector.getIndicatorBounds (c.expectedButtonStyle)) << c.style;
    }
    EXPECT_EQ (inspector.getIndicatorBounds (1024), juce::Rectangle<int> (499, 27, 120, 63));

    view().removePanel (&panel());
    EXPECT_EQ (inspector.getPanel(), nullptr);
    inspector.getStyleButton (3).triggerClick();   // nothing to style, nothing happens
}
