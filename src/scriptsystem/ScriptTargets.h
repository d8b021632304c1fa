#pragma once

#include "script/vm/RuntimeEngine.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <functional>

class EngineContext;
class ExternalWidget;
class KVScriptRackspace;
class RackSpace;
class VantorWidget;

/**
    How the application functions of scripts find what a handle names, and how they
    hand work to the message thread without holding on to objects that may be gone by
    the time it runs.

    A widget or block handle is a plain address a script may keep after its widget or
    block was deleted: it is checked before use (widgets through the object register,
    blocks through the owner's rackspace). Posted jobs remember the widget's id or the
    rackspace and node id and look the target up again when they run; when it is gone
    they do nothing.

    Threads: the lookups on the thread that runs the script; the jobs on the message
    thread.
*/
struct ScriptTargets
{
    /** The widget a handle names while it exists; null for a null or -1 handle and for
        a widget deleted since. */
    static VantorWidget* widgetOf (const void* handle) noexcept;

    /** The same, raising "Attempt to access missing widget" instead of giving null. */
    static VantorWidget& requireWidget (const void* handle);

    /** Runs the job on the message thread with the widget, when it still exists then. */
    static void postToWidget (const VantorWidget& widget, std::function<void (VantorWidget&)> job);

    /** Moves and sizes the widget, on the message thread, to an area given in panel
        coordinates (without the panel's margins): kept inside its panel, with its last
        position and its relative position and size stored. */
    static void postWidgetBounds (const VantorWidget& widget, juce::Rectangle<int> panelArea);

    /** The rackspace of the calling script (its own, the one holding its scriptlet, the
        current one for gig and song scripts), or null. */
    static KVScriptRackspace* rackspaceOf (RuntimeEngine& e);

    /** The engine context the calling script reaches: through its rackspace (its own,
        the one holding its scriptlet, the current one of a song), its song's setlists,
        or what the owner itself provides (the gig script: ScriptContextProvider); null
        when none does. */
    static EngineContext* contextOf (RuntimeEngine& e);

    /** The block a handle names in the script's rackspace; raises "Attempt to access
        plugin that is either missing or not enabled for KVScript" for a handle of -1, a
        null handle or a block the rackspace no longer holds. */
    static juce::AudioProcessorGraph::Node& requireBlock (RuntimeEngine& e, const void* handle);

    /** Runs the job on the message thread with the rackspace and the block's node, when
        the gig still holds that rackspace and the rackspace still holds the node. */
    static void postToBlock (RuntimeEngine& e, const juce::AudioProcessorGraph::Node& node,
                             std::function<void (RackSpace&, juce::AudioProcessorGraph::Node&)> job);

    /** The widget an external widget is bound to while both exist; an external widget
        whose widget (or its rackspace) was deleted is unbound here. */
    static VantorWidget* boundWidget (ExternalWidget& external) noexcept;

    /** Binds an external widget by rackspace and widget name (ExternalWidget::bind) and
        remembers the widget's id, so that a deleted widget is never used. */
    static bool bind (ExternalWidget& external, const juce::String& rackspaceName, const juce::String& widgetName);

    /** The message text of a missing widget. */
    static constexpr const char* missingWidgetMessage = "Attempt to access missing widget";

    /** The message text of a missing block. */
    static constexpr const char* missingPluginMessage = "Attempt to access plugin that is either missing or not enabled for KVScript";
};
