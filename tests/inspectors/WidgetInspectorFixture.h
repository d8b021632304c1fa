#pragma once

// A gig with one rackspace holding two blocks of twelve parameters ("Synth", "Organ")
// and a panel with two knobs, the first bound to the synth's sixth parameter, and a
// widget inspector showing that rackspace.

#include "MessagePump.h"
#include "QuietProcessor.h"
#include "RackspaceListFixture.h"

#include "inspectors/WidgetInspectorPanel.h"
#include "pluginwindows/PluginWindow.h"
#include "widgets/RackUnit.h"
#include "widgets/RackView.h"
#include "widgets/VantorWidget.h"

#include <functional>

namespace kvtest
{
/** A block with twelve parameters "P0" .. "P11". */
struct TwelveParameterBlock : public kvtest::QuietProcessor<juce::AudioProcessor>
{
    explicit TwelveParameterBlock (juce::String n) : name (std::move (n))
    {
        for (int i = 0; i < 12; ++i)
            addParameter (new juce::AudioParameterFloat (juce::ParameterID ("p" + juce::String (i), 1), "P" + juce::String (i),
                                                         juce::NormalisableRange<float> (0.0f, 1.0f), 0.5f));
    }

    const juce::String getName() const override   { return name; }
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}

    juce::String name;
};

struct InspectorFixture : public RackspaceListFixture
{
    WidgetInspectorPanel panel { context };
    RackSpace* rack = nullptr;
    juce::uint32 synthId = 0, organId = 0;
    VantorWidget* knob = nullptr;
    VantorWidget* other = nullptr;

    /** devices: the context's device manager (null: the manual device's). */
    explicit InspectorFixture (juce::AudioDeviceManager* devices = nullptr)
        : RackspaceListFixture (devices)
    {
        makeGig ({ { "V" } });
        rack = env.gig->getRackspace (0);
        synthId = rack->addProcessorNode (std::make_unique<TwelveParameterBlock> ("Synth"))->nodeID.uid;
        organId = rack->addProcessorNode (std::make_unique<TwelveParameterBlock> ("Organ"))->nodeID.uid;

        auto& view = kvtest::panelsOf (*rack);
        view.addPanel (11, 12);
        knob = view.getPanel (0)->addWidget (std::make_unique<VantorWidget> (rack, VantorWidget::knob));
        other = view.getPanel (0)->addWidget (std::make_unique<VantorWidget> (rack, VantorWidget::knob));
        knob->setMappedNode (synthId);
        knob->setMappedParameter (5);

        panel.setSize (900, 250);
        panel.refreshPluginList();
    }

    ~InspectorFixture() override
    {
        panel.stopParameterLearn();
        PluginWindow::closeAllCurrentlyOpenWindows();
    }

    void select (std::initializer_list<VantorWidget*> widgets)
    {
        juce::Array<VantorWidget*> selection (widgets);
        panel.setSelectedWidgets (&kvtest::panelsOf (*rack), selection.isEmpty() ? nullptr : &selection);
        kvtest::pump (20);   // the block combo's own change notices
    }

    juce::Component* child (const char* name) const
    {
        for (auto* c : panel.getChildren())
            if (c->getName() == name)
                return c;
        return nullptr;
    }

    /** The control of that component name anywhere in the panel (null: none). */
    template <typename T = juce::Component>
    T* find (const juce::String& name) const
    {
        std::function<juce::Component* (juce::Component&)> search = [&] (juce::Component& c) -> juce::Component*
        {
            for (auto* k : c.getChildren())
            {
                if (k->getName() == name)
                    return k;
                if (auto* found = search (*k))
                    return found;
            }
            return nullptr;
        };
        return dynamic_cast<T*> (search (const_cast<WidgetInspectorPanel&> (panel)));
    }

    /** Adds a widget of the kind and style to the panel. */
    VantorWidget* addWidget (int type, int style = 0)
    {
        return kvtest::panelsOf (*rack).getPanel (0)->addWidget (VantorWidget::createWidget (rack, type, style, true));
    }

    /** Types into a field; its listeners hear of it on the message loop. */
    static void type (juce::TextEditor& field, const juce::String& text)
    {
        field.setText (text, true);
        kvtest::pump (20);
    }

    static void insert (juce::TextEditor& field, const juce::String& text)
    {
        field.insertTextAtCaret (text);
        kvtest::pump (20);
    }

    bool learnControlsShown() const   { return child ("btnLearnParam")->isVisible() && child ("edtParameterFilter")->isVisible(); }
};
} // namespace kvtest
