#include "internalplugins/streamingplayer/editor/TimelineActionContainer.h"

#include "internalplugins/streamingplayer/editor/TimelineActionToolListPanel.h"
#include "ui/DblLabelWithDialpad.h"
#include "ui/IPAddressLabelWithDialpad.h"
#include "ui/IntLabelWithDialpad.h"

namespace
{
    /** The row's remove (a minus) and duplicate (two squares with a plus) buttons. */
    struct RowIconLook : juce::LookAndFeel_V4
    {
        void drawButtonText (juce::Graphics& g, juce::TextButton& b, bool highlighted, bool) override
        {
            const auto area = b.getLocalBounds().toFloat().reduced (b.getComponentID() == "duplicate" ? 2.0f : 4.0f);
            g.setColour (juce::Colours::white.withAlpha (highlighted ? 1.0f : 0.85f));

            if (b.getComponentID() == "remove")
            {
                g.fillRect (area.withSizeKeepingCentre (area.getWidth(), 2.5f));
                return;
            }

            const float s = area.getWidth() * 0.62f;
            g.drawRoundedRectangle (area.getX(), area.getY(), s, s, 2.0f, 1.2f);
            const juce::Rectangle<float> front (area.getRight() - s, area.getBottom() - s, s, s);
            g.setColour (juce::Colour (0xff2a2a2a));
            g.fillRoundedRectangle (front, 2.0f);
            g.setColour (juce::Colours::white);
            g.drawRoundedRectangle (front, 2.0f, 1.2f);
            g.fillRect (front.withSizeKeepingCentre (s * 0.6f, 1.4f));
            g.fillRect (front.withSizeKeepingCentre (1.4f, s * 0.6f));
        }
    };
}

TimelineActionContainer::TimelineActionContainer (TimelineActionToolListPanel& o) : owner (o)
{
    iconLook = std::make_unique<RowIconLook>();
    btnRemove.setName ("btnRemove");
    btnRemove.setComponentID ("remove");
    btnRemove.setTooltip (TRANS ("Remove this action"));
    btnRemove.setConnectedEdges (juce::Button::ConnectedOnRight);
    btnDuplicate.setName ("btnDuplicate");
    btnDuplicate.setComponentID ("duplicate");
    btnDuplicate.setTooltip (TRANS ("Add similar action"));
    btnDuplicate.setConnectedEdges (juce::Button::ConnectedOnLeft);
    btnUp.setTooltip (TRANS ("Move this action up"));
    btnDown.setTooltip (TRANS ("Move this action down"));
    toggleEnable.setTooltip (TRANS ("Enable this action"));
    toggleEnable.setButtonText ({});
    toggleEnable.setToggleState (true, juce::dontSendNotification);
    itemHolder.setName ("itemHolder");
    lblPosition.setFont (juce::Font (15.0f));
    lblPosition.setJustificationType (juce::Justification::centredLeft);
    lblPosition.setEditable (false, false, false);
    lblPosition.setColour (juce::Label::textColourId, juce::Colour (0x8cffffff));

    for (auto* b : { (juce::Button*) &btnRemove, (juce::Button*) &btnDuplicate })
        b->setLookAndFeel (iconLook.get());

    for (auto* c : { (juce::Component*) &btnRemove, (juce::Component*) &btnUp, (juce::Component*) &btnDown,
                     (juce::Component*) &lblPosition, (juce::Component*) &itemHolder, (juce::Component*) &toggleEnable,
                     (juce::Component*) &btnDuplicate })
        addAndMakeVisible (c);

    for (auto* b : { (juce::Button*) &btnRemove, (juce::Button*) &btnUp, (juce::Button*) &btnDown,
                     (juce::Button*) &toggleEnable, (juce::Button*) &btnDuplicate })
        b->addListener (this);

    setSize (688, 120);
}

TimelineActionContainer::~TimelineActionContainer()
{
    rowHelper.reset();
    btnRemove.setLookAndFeel (nullptr);
    btnDuplicate.setLookAndFeel (nullptr);
}

void TimelineActionContainer::deleteItems()
{
    for (int i = itemHolder.getNumChildComponents(); --i >= 0;)
        delete itemHolder.getChildComponent (i);
}

void TimelineActionContainer::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xff2a2a2a));
    g.fillRoundedRectangle (getLocalBounds().toFloat().reduced (2.0f), 4.0f);
    g.setColour (juce::Colour (0xff0071bc).withAlpha (0.6f));
    g.drawRoundedRectangle (getLocalBounds().toFloat().reduced (2.0f), 4.0f, 1.0f);
    g.setColour (juce::Colour (0xffffb420));
    g.setFont (juce::Font (15.0f, juce::Font::bold));
    g.drawText (actionName, 72, 4, getWidth() - 80, 22, juce::Justification::centredLeft, true);
}

void TimelineActionContainer::resized()
{
    btnRemove.setBounds (0, 40, 20, 20);
    btnUp.setBounds (2, 71, 16, 8);
    btnDown.setBounds (2, 83, 16, 8);
    lblPosition.setBounds (0, 0, 40, 24);
    toggleEnable.setBounds (32, 64, 32, 32);
    btnDuplicate.setBounds (32, 40, 20, 20);
    itemHolder.setBounds (72, 28, juce::jmax (0, getWidth() - 80), juce::jmax (0, getHeight() - 32));
    lblPosition.setText (juce::String (owner.indexOf (this) + 1), juce::dontSendNotification);
}

juce::Component* TimelineActionContainer::findItem (const juce::String& name) const
{
    for (auto* c : itemHolder.getChildren())
        if (c->getName() == name)
            return c;

    return nullptr;
}

KVColoredCheckbox* TimelineActionContainer::findColoredCheckbox (const juce::String& n) const   { return dynamic_cast<KVColoredCheckbox*> (findItem (n)); }
juce::TextEditor* TimelineActionContainer::findTextEditor (const juce::String& n) const        { return dynamic_cast<juce::TextEditor*> (findItem (n)); }
juce::Label* TimelineActionContainer::findLabel (const juce::String& n) const                  { return dynamic_cast<juce::Label*> (findItem (n)); }
juce::ToggleButton* TimelineActionContainer::findToggleButton (const juce::String& n) const    { return dynamic_cast<juce::ToggleButton*> (findItem (n)); }
juce::ComboBox* TimelineActionContainer::findComboBox (const juce::String& n) const            { return dynamic_cast<juce::ComboBox*> (findItem (n)); }

KVTouchKeypad::DblLabelWithDialpad* TimelineActionContainer::findDblLabelWithDialpad (const juce::String& n) const
{
    return dynamic_cast<KVTouchKeypad::DblLabelWithDialpad*> (findItem (n));
}

KVTouchKeypad::IntLabelWithDialpad* TimelineActionContainer::findIntLabelWithDialpad (const juce::String& n) const
{
    return dynamic_cast<KVTouchKeypad::IntLabelWithDialpad*> (findItem (n));
}

KVTouchKeypad::IPAddressLabelWithDialpad* TimelineActionContainer::findIPAddressLabelWithDialpad (const juce::String& n) const
{
    return dynamic_cast<KVTouchKeypad::IPAddressLabelWithDialpad*> (findItem (n));
}

void TimelineActionContainer::buttonClicked (juce::Button* button)
{
    if (button == &btnRemove)
        owner.removeAction (this);
    else if (button == &btnDuplicate)
        owner.insertAction (actionName);
    else if (button == &btnUp)
        owner.moveAction (this, -1);
    else if (button == &btnDown)
        owner.moveAction (this, 1);
    else if (button == &toggleEnable)
        owner.hasChanges = true;
}
