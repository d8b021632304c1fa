#include "inspectors/InspectorPageControls.h"

#include "engine/EngineContext.h"
#include "engine/GigManager.h"
#include "ui/KVToggleSwitch.h"

void InspectorPageControls::place (juce::Component& page, std::initializer_list<Placed> controls, juce::Justification labelJustification)
{
    for (auto& item : controls)
    {
        item.component->setBounds (item.x, item.y, item.width, item.height);

        if (auto* tip = dynamic_cast<juce::SettableTooltipClient*> (item.component); tip != nullptr && *item.tooltip != 0)
            tip->setTooltip (item.tooltip);

        // A switch's caption is the label placed beside it; its own text (its name)
        // would be squeezed into the few pixels right of the track.
        if (auto* toggle = dynamic_cast<KVToggleSwitch*> (item.component))
            toggle->setButtonText ({});

        if (auto* label = dynamic_cast<juce::Label*> (item.component))
        {
            label->setFont (juce::Font (15.0f, juce::Font::plain).withTypefaceStyle ("Regular"));
            label->setEditable (false, false, false);
            label->setJustificationType (labelJustification);
        }

        page.addAndMakeVisible (item.component);
    }
}

void InspectorPageControls::markGigChanged (EngineContext& context)
{
    if (auto* gig = context.findGig())
        gig->markDocumentChanged();
}
