// What a widget hears on its rackspace's bus while the rackspace is active: a widget
// bound to a block's bypass or editor pseudo-parameter follows a change made elsewhere,
// a label showing "[variation]" follows a switch and a rename; and a click on a locked
// widget says how to unlock it.
#include "PanelEditingFixture.h"
#include "RecordingWidgetHost.h"

#include "../ui/UiTestSupport.h"
#include "base/NotificationNames.h"
#include "base/StatusMessages.h"
#include "engine/GigManager.h"
#include "widgets/SliderWithExtraControl.h"
#include "widgets/VantorLabel.h"

namespace
{
struct WidgetBusSubscriptions : kvtest::PanelEditingFixture
{
    kvtest::RecordingWidgetHost host;

    void SetUp() override
    {
        PanelEditingFixture::SetUp();
        ASSERT_TRUE (env.gig->switchToRackspace (env.gig->getRackspaceIndex (&r.rack), 0, false, nullptr));
        kvtest::pump (50);
    }

    void TearDown() override
    {
        setStatusLine (nullptr);
        PanelEditingFixture::TearDown();
    }

    VantorWidget& bound (int parameter)
    {
        auto& w = knobAt (100, 100);
        w.setMappedNode (r.eqId);
        w.setMappedParameter (parameter);
        kvtest::pump (20);
        return w;
    }

    /** Lets the bus deliver what was broadcast. */
    void deliver()
    {
        env.deliverMessages();
        VantorWidget::deliverPendingUpdates();
    }
};
} // namespace

TEST_F (WidgetBusSubscriptions, PseudoParameterWidgetsFollowTheBlockChangedElsewhere)
{
    auto& bypass = bound (VantorWidget::bypassParameter);
    auto& editor = bound (VantorWidget::editorParameter);
    ASSERT_EQ (bypass.getValue(), 0.0f);
    ASSERT_EQ (editor.getValue(), 0.0f);

    // The block bypassed from its block menu (or a script): the bypass widget goes on.
    r.rack.setPluginBypassed (r.eqId, true);
    deliver();
    EXPECT_EQ (bypass.getValue(), 1.0f);
    EXPECT_EQ (editor.getValue(), 0.0f);

    r.rack.setPluginBypassed (r.eqId, false);
    deliver();
    EXPECT_EQ (bypass.getValue(), 0.0f);

    // The editor window opened from the wiring view, then closed.
    host.showBlockEditor (r.rack, r.eqId, true);
    env.context().broadcast (NotificationNames::pluginEditorOpenedOrClosed);
    deliver();
    EXPECT_EQ (editor.getValue(), 1.0f);
    EXPECT_EQ (bypass.getValue(), 0.0f);

    host.showBlockEditor (r.rack, r.eqId, false);
    env.context().broadcast (NotificationNames::pluginEditorOpenedOrClosed);
    deliver();
    EXPECT_EQ (editor.getValue(), 0.0f);
}

TEST_F (WidgetBusSubscriptions, AVariationLabelFollowsSwitchesAndRenames)
{
    r.rack.variations().renameVariation (0, "Verse");
    const int chorus = r.rack.variations().addVariation ("Chorus");
    ASSERT_GE (chorus, 1);

    auto* label = dynamic_cast<VantorLabel*> (panel().addWidget (VantorWidget::createWidget (&r.rack, VantorWidget::label, 0, true)));
    ASSERT_NE (label, nullptr);
    label->setCaption ("[rackspace]: [variation]", true, false);
    ASSERT_EQ (label->getLabelText(), "Widgets: Verse");

    ASSERT_TRUE (env.gig->switchToRackspace (env.gig->getRackspaceIndex (&r.rack), chorus, true, nullptr));
    deliver();
    EXPECT_EQ (label->getLabelText(), "Widgets: Chorus");

    r.rack.variations().renameVariation (chorus, "Bridge");
    deliver();
    EXPECT_EQ (label->getLabelText(), "Widgets: Bridge");

    // A rackspace renamed (the list announces it as a change of the rackspaces).
    r.rack.setName ("Strings");
    env.context().broadcast (NotificationNames::rackSpaceModified);
    deliver();
    EXPECT_EQ (label->getLabelText(), "Strings: Bridge");
}

TEST_F (WidgetBusSubscriptions, AClickOnALockedWidgetSaysHowToUnlockIt)
{
    juce::StringArray status;
    setStatusLine ([&status] (const juce::String& text, bool) { status.add (text); });

    auto& knob = bound (1);
    view().setEditMode (false);
    SliderWithExtraControl* slider = nullptr;
    for (auto* c : knob.getChildren())
        if ((slider = dynamic_cast<SliderWithExtraControl*> (c)) != nullptr)
            break;
    ASSERT_NE (slider, nullptr);

    const auto press = [&]
    {
        slider->mouseDown (uitest::mouseAt (*slider, slider->getLocalBounds().getCentre().toFloat(),
                                            juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier)));
        kvtest::pump (20);
    };

    press();
    EXPECT_TRUE (status.isEmpty()) << status.joinIntoString ("|");

    knob.setIgnoresMouse (true);
    const auto before = knob.getValue();
    press();
    ASSERT_EQ (status.size(), 1);
    EXPECT_TRUE (status[0].endsWith ("Widget locked. Unlock from Widget Properties.")) << status[0];
    EXPECT_EQ (knob.getValue(), before);
}
