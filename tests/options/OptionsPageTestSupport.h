#pragma once

#include "base/AppProperties.h"
#include "base/KorvaneNotificationSystem.h"
#include "ui/IntLabelWithDialpad.h"

#include "MessagePump.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>

namespace optionstest
{
inline juce::PropertySet& options()   { return *getAppProperties().getPropertiesFile(); }

/** Clears every option while it lives, and again afterwards. */
struct FreshOptions
{
    FreshOptions()    { options().clear(); }
    ~FreshOptions()   { options().clear(); }
};

/** The keys of the options with their values, as text. */
inline std::map<juce::String, juce::String> snapshotOptions()
{
    std::map<juce::String, juce::String> values;
    auto& all = options().getAllProperties();
    for (int i = 0; i < all.size(); ++i)
        values[all.getAllKeys()[i]] = all.getAllValues()[i];
    return values;
}

/** The child (at any depth) with that component name, of that type, or null. */
template <typename T = juce::Component>
T* find (juce::Component& parent, const juce::String& name)
{
    for (auto* child : parent.getChildren())
    {
        if (child->getName() == name)
            if (auto* t = dynamic_cast<T*> (child))
                return t;

        if (auto* deeper = find<T> (*child, name))
            return deeper;
    }
    return nullptr;
}

/** What a control shows, as text: a switch "1" or "0", a combo box its selected id, a
    slider its value, a label its text. */
inline juce::String readControl (juce::Component& c)
{
    if (auto* b = dynamic_cast<juce::Button*> (&c))     return b->getToggleState() ? "1" : "0";
    if (auto* box = dynamic_cast<juce::ComboBox*> (&c)) return juce::String (box->getSelectedId());
    if (auto* s = dynamic_cast<juce::Slider*> (&c))     return juce::String (juce::roundToInt (s->getValue()));
    if (auto* l = dynamic_cast<juce::Label*> (&c))      return l->getText();
    return "?";
}

/** Changes a control as a performer would: a switch is clicked when it must change, a
    combo box selects the id, a slider takes the value, a number field takes the entry
    as from its keypad. */
inline void editControl (juce::Component& c, const juce::String& value)
{
    if (auto* b = dynamic_cast<juce::Button*> (&c))
    {
        if (b->getToggleState() != (value == "1"))
            b->triggerClick();
    }
    else if (auto* box = dynamic_cast<juce::ComboBox*> (&c))
        box->setSelectedId (value.getIntValue(), juce::sendNotificationSync);
    else if (auto* s = dynamic_cast<juce::Slider*> (&c))
        s->setValue (value.getDoubleValue(), juce::sendNotificationSync);
    else if (auto* f = dynamic_cast<KVTouchKeypad::IntLabelWithDialpad*> (&c))
        f->applyKeypadEntry (value, true);
    kvtest::pump (5);
}

/** Records what is sent on the Globals bus while it lives. */
struct GlobalsBusRecorder : juce::ActionListener
{
    GlobalsBusRecorder()
    {
        broadcaster.addActionListener (this);
        KorvaneNotificationSystem::setGlobalsBroadcaster (&broadcaster);
    }
    ~GlobalsBusRecorder() override
    {
        KorvaneNotificationSystem::setGlobalsBroadcaster (nullptr);
        broadcaster.removeActionListener (this);
    }
    void actionListenerCallback (const juce::String& message) override   { messages.add (message); }
    int count (const juce::String& m) const
    {
        int n = 0;
        for (auto& s : messages)
            n += s == m ? 1 : 0;
        return n;
    }

    juce::ActionBroadcaster broadcaster;
    juce::StringArray messages;
};
} // namespace optionstest
