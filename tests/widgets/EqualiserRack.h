/*
 * Loads an equaliser plug-in into a new rackspace and puts knobs on its first panel, for tests of
 * widgets that drive plug-in parameters. The constructor keeps the plug-in's node id, and the
 * widgets and the accessors find the plug-in through it. After a change, settle() has to run
 * before results are read.
 */
#pragma once

#include "../engine/EngineTestEnvironment.h"
#include "engine/RackSpace.h"
#include "midicontrol/PluginParamListenerManager.h"
#include "widgets/RackUnit.h"
#include "widgets/RackView.h"
#include "widgets/VantorWidget.h"

#include "VstDescription.h"

namespace kvtest
{

/** A rackspace with the equaliser and widgets on its first panel. */
struct EqualiserRack
{
    explicit EqualiserRack (kvtest::EngineTestEnvironment& env)
        : rack (*env.gig->getRackspace (env.gig->addNewRackspace ("Widgets", false)))
    {
        eqId = (juce::uint32) rack.addPlugin (kvtest::vstDescription ("/usr/lib/vst/3BandEQ-vst.so"));
    }

    // With -1 the widget stays unmapped. The panel takes ownership, so the reference lasts as long
    // as the panel keeps the widget.
    VantorWidget& addWidget (int parameterIndex = -1)
    {
        auto* w = kvtest::panelsOf (rack).getPanel (0)->addWidget (std::make_unique<VantorWidget> (&rack, VantorWidget::knob, 0));
        if (parameterIndex != -1)
        {
            w->setMappedNode (eqId);
            w->setMappedParameter (parameterIndex);
        }
        return *w;
    }

    juce::AudioProcessor& eq() const   { return *rack.getNodeForId (eqId)->getProcessor(); }
    juce::AudioProcessorParameter& parameter (int i) const   { return *eq().getParameters()[i]; }

    /** Delivers the plug-in's reports and the widgets' updates until nothing is left. */
    void settle()
    {
        // Delivering one side can give the other something new, so both run in turn. The fixed
        // count ends the loop.
        for (int round = 0; round < 20; ++round)
        {
            if (auto* manager = dynamic_cast<PluginParamListenerManager*> (rack.getParameterListeners()))
                if (auto* listener = manager->getListener ((int) eqId))
                    listener->deliverPendingChanges();

            VantorWidget::deliverPendingUpdates();
        }
    }

    RackSpace& rack;
    juce::uint32 eqId = 0;
};

} // namespace kvtest
