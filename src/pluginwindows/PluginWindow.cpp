/*
 * Opens, tracks and closes the desktop windows that hold the editors of graph nodes. Windows are
 * created on demand from a node and a kind, enter a shared list at the end of construction and
 * leave it in their destructor; lookups, raising and bulk closing work from that list. A window
 * also listens to its node's processor: reports from other threads are queued and drained by a
 * timer on the message thread, where they mark the rackspace changed and briefly show the touched
 * parameter in the title. The position is kept in the node's properties, so a reopened window
 * returns to it.
 */
#include "pluginwindows/PluginWindow.h"

#include "base/ApplicationFrame.h"
#include "base/AppProperties.h"
#include "base/NotificationNames.h"
#include "engine/EngineContext.h"
#include "engine/GigManager.h"
#include "engine/GlobalRackspace.h"
#include "engine/RackSpace.h"
#include "engine/RackSpaceGraph.h"
#include "pluginwindows/PluginWindowComponent.h"
#include "pluginwindows/ProgramAudioProcessorEditor.h"
#include "pluginwindows/WiringHost.h"
#include "ui/NestedMessageLoop.h"
#include "ui/UIToolkitServices.h"
#include "ui/WindowPlacement.h"
#include "ui/WindowStacking.h"
#include "widgets/VantorWidget.h"

namespace
{
    // Windows in the order they were opened. The pointers don't own: each window adds and removes
    // itself, and whoever closes one deletes it.
    juce::Array<PluginWindow*>& openWindows()
    {
        static juce::Array<PluginWindow*> windows;
        return windows;
    }

    // Asks without creating the manager, so a call from another thread can't bring one into being;
    // with no manager the answer is false.
    bool isMessageThread()
    {
        auto* mm = juce::MessageManager::getInstanceWithoutCreating();
        return mm != nullptr && mm->isThisTheMessageThread();
    }

    /** The text of a name up to its first "(" (all of it without one). */
    juce::String nameBeforeBracket (const juce::String& name)
    {
        return name.contains ("(") ? name.upToFirstOccurrenceOf ("(", false, false) : name;
    }
}

//==============================================================================
juce::String PluginWindow::makeEditorName (const RackSpace* r, const Node& node, const juce::String& editorName)
{
    auto* plugin = dynamic_cast<juce::AudioPluginInstance*> (node.getProcessor());

    if (plugin == nullptr)
        return editorName;

    const auto pluginName = plugin->getName();
    const auto caption = r != nullptr ? r->blockNames().getNodeName (&node) : node.properties["nodeName"].toString();

    // A plug-in "Synth" captioned "Lead" gives "Lead (Synth)"; a caption equal to the plug-in's
    // name gives "Synth", not "Synth (Synth)".
    if (caption == pluginName)
        return pluginName;

    return caption + " (" + pluginName + ")";
}

// Returns the listed window for this node and kind, or builds one. The result is null for a
// missing node or processor, or a kind out of range. A new window belongs to no caller: it lives
// until it is closed or deleted.
PluginWindow* PluginWindow::getWindowFor (RackSpace* r, Node* node, int kind)
{
    // The range test relies on normal being the first and parameters the last value of the kinds.
    if (node == nullptr || node->getProcessor() == nullptr || kind < normal || kind > parameters)
        return nullptr;

    for (int i = openWindows().size(); --i >= 0;)
        if (auto* w = openWindows()[i]; w->node == node && w->kind == kind)
            return w;

    auto* processor = node->getProcessor();
    juce::AudioProcessorEditor* editor = nullptr;

    switch (kind)
    {
        case normal:
            if (processor->hasEditor())
                editor = processor->createEditorIfNeeded();

            // Covers both a processor without an editor and one that fails to deliver it, so a
            // node with a processor still gets a window.
            if (editor == nullptr)
            {
                editor = new juce::GenericAudioProcessorEditor (*processor);
                kind = generic;
            }
            break;

        // Both kinds show the same generic editor, but the kind is part of the lookup, so each can
        // have its own window.
        case generic:
        case parameters:
            editor = new juce::GenericAudioProcessorEditor (*processor);
            break;

        case programs:
            editor = new ProgramAudioProcessorEditor (*processor);
            break;

        default:
            break;
    }

    if (editor == nullptr)
        return nullptr;

    // The name has to be set before the window is built, because the constructor takes its title
    // from the editor.
    if (dynamic_cast<juce::AudioPluginInstance*> (processor) != nullptr)
        editor->setName (makeEditorName (r, *node, processor->getName()));
    else if (editor->getName().isEmpty())
        editor->setName (processor->getName());

    return new PluginWindow (editor, node, kind, r);
}

PluginWindow* PluginWindow::openPluginWindow (RackSpace* r, Node* node)
{
    auto* window = getWindowFor (r, node, normal);

    if (window != nullptr)
    {
        window->setVisible (true);
        window->toFront (true);
    }

    return window;
}

PluginWindow* PluginWindow::openPluginWindowIfAutoOpen (RackSpace* r, Node* node)
{
    auto* options = AppProperties::getInstanceIfCreated();

    // Without an options object the window opens; only an explicit "off" holds it back.
    if (node == nullptr || (options != nullptr && ! options->getAutoOpenPluginUI()))
        return nullptr;

    return openPluginWindow (r, node);
}

//==============================================================================
PluginWindow::PluginWindow (juce::AudioProcessorEditor* editor, Node* n, int k, RackSpace* r)
    : juce::DocumentWindow (editor->getName(),
                            juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
                            juce::DocumentWindow::closeButton),
      node (n), nodeId (n->nodeID.uid), kind (k), rackspace (r)
{
    setUsingNativeTitleBar (true);

    if (rackspace != nullptr)
    {
        setName (rackspace->getName() + " : " + editor->getName());
        pluginNameText = nameBeforeBracket (editor->getName());

        if (node->getProcessor() != nullptr)
        {
            juce::Component::SafePointer<PluginWindow> self (this);
            // Listening starts from a later message, once construction is over. The window may
            // have been closed by then, so the callback holds a SafePointer and also checks the
            // list.
            juce::MessageManager::callAsync ([self]
            {
                if (self != nullptr && openWindows().contains (self.getComponent()))
                    self->listenToBlock();
            });
        }
    }

    setSize (400, 300);

    if (auto* options = AppProperties::getInstanceIfCreated(); options != nullptr && options->getKeepPluginWinOnTop())
        setAlwaysOnTop (true);

    content = new PluginWindowComponent (rackspace);
    content->setEditor (editor, node);
    content->updateTitle (pluginNameText);
    setContentOwned (content, true);

    // Both coordinates are read before the window is moved: setTopLeftPosition leads to moved(),
    // which overwrites the two properties. A node without them gets a random spot from 0 to 499 on
    // each axis.
    const auto& properties = node->properties;
    auto& random = juce::Random::getSystemRandom();
    const int x = properties.contains ("uiLastX") ? (int) properties["uiLastX"] : random.nextInt (500);
    const int y = properties.contains ("uiLastY") ? (int) properties["uiLastY"] : random.nextInt (500);
    setTopLeftPosition (x, y);
    keepWindowOnScreen (this, false);

    setVisible (true);

    if (auto& host = WiringHost::get(); host.commandKeys != nullptr)
        if (auto* keys = host.commandKeys())
            addKeyListener (keys);

    openWindows().add (this);
}

PluginWindow::~PluginWindow()
{
    // First: a parameter report on another thread must not reach a window going away.
    stopListening();
    // Hiding a visible window runs visibilityChanged(), which broadcasts through the rackspace's
    // context. The rackspace must therefore still be alive when its windows are deleted.
    setVisible (false);
    labelTimer.stopTimer();
    frameTimer.stopTimer();
    stopTimer();

    openWindows().removeFirstMatchingValue (this);
    clearContentComponent();
}

// Runs once per window: the flag turns later calls into no-ops, so the processor isn't listened to
// twice. The timer started here is what empties the queue filled by other threads.
void PluginWindow::listenToBlock()
{
    if (listening || node == nullptr || node->getProcessor() == nullptr)
        return;

    listening = true;
    startTimer (10);
    startListening (*node->getProcessor());
}

//==============================================================================
void PluginWindow::activeWindowStatusChanged()
{
    juce::DocumentWindow::activeWindowStatusChanged();
    ApplicationFrame::windowActivationChanged (this);
}

void PluginWindow::closeButtonPressed()
{
    // While a blocking modal component is active the click is ignored and the window stays open.
    // The hook is optional, hence the test before the call.
    if (auto& blocking = UIToolkitServices::get().isBlockingModalComponentActive; blocking && blocking())
        return;

    // The window must have been made with new, and nothing may touch its members after this.
    delete this;
}

void PluginWindow::moved()
{
    juce::DocumentWindow::moved();

    // Every move is stored at once, including those made by keepWindowOnScreen, so closing needs
    // no saving step.
    if (node != nullptr)
    {
        node->properties.set ("uiLastX", getX());
        node->properties.set ("uiLastY", getY());
    }
}

void PluginWindow::resized()
{
    juce::DocumentWindow::resized();

    // The constructor's setSize gets here before the content exists, hence the null test.
    if (isResizable() && content != nullptr)
        content->setBounds (content->getX(), content->getY(), getWidth(), getHeight());
}

void PluginWindow::visibilityChanged()
{
    juce::DocumentWindow::visibilityChanged();

    // Placed before the window manager framed it: kept inside the screen with its
    // frame once the manager tells it.
    if (isVisible())
        frameTimer.watch();
    else
        frameTimer.stopTimer();

    if (rackspace != nullptr)
        rackspace->getContext().broadcast (NotificationNames::pluginEditorOpenedOrClosed);
}

void PluginWindow::childBoundsChanged (juce::Component* child)
{
    juce::DocumentWindow::childBoundsChanged (child);

    // A content that changes size resizes the window, which may then stick out of the screen.
    // Correcting that can change bounds again and re-enter here; the guard stops the recursion and
    // is reset on leaving the block.
    if (child == content && isVisible() && ! fitting)
    {
        const juce::ScopedValueSetter<bool> guard (fitting, true);
        keepWindowOnScreen (this, false);
    }
}

void PluginWindow::FrameTimer::watch()
{
    // Turns the watching time into a number of ticks. Showing the window again starts with the
    // full count.
    ticksLeft = watchMs / intervalMs;
    startTimer (intervalMs);
}

void PluginWindow::FrameTimer::timerCallback()
{
    if (hasToldFrame (window))
    {
        stopTimer();
        keepWindowOnScreen (&window, false);
    }
    else if (--ticksLeft <= 0)
    {
        // The frame was not told in time: polling ends and the window stays where it is.
        stopTimer();
    }
}

//==============================================================================
void PluginWindow::processorParameterChanged (int index, float)
{
    // Reports can arrive on any thread, while the title and the rackspace are touched on the
    // message thread only. Elsewhere the report is just queued, and timerCallback() replays it.
    if (isMessageThread())
        handleParameterChanged (index);
    else
        touches.push ({ index, false });
}

void PluginWindow::processorParameterGestureChanged (int index, bool gestureIsStarting)
{
    if (! gestureIsStarting)
        return;

    if (isMessageThread())
        parameterTouched (index);
    else
        touches.push ({ index, true });
}

void PluginWindow::timerCallback()
{
    Touch touch;

    // Empties the whole queue in one tick, in the order it hands entries out. The flag sends each
    // entry down the path it would have taken on the message thread.
    while (touches.pop (touch))
    {
        if (touch.gesture)
            parameterTouched (touch.index);
        else
            handleParameterChanged (touch.index);
    }
}

void PluginWindow::handleParameterChanged (int index)
{
    // A moving control reports the same index again and again; the repeats end here until the
    // label timer resets the index to -1.
    if (index == lastTouchedParameter)
        return;

    // Calls changed() only while the rackspace still counts as unchanged since saving, so later
    // reports don't repeat it.
    if (rackspace != nullptr && ! rackspace->hasChangedSinceSaved())
        rackspace->changed();

    parameterTouched (index);
}

void PluginWindow::parameterTouched (int index)
{
    if (index == lastTouchedParameter)
        return;

    // A different parameter restarts the delay. If 3 is touched and then 5 before the delay is
    // over, only the name of 5 appears.
    labelTimer.stopTimer();

    if (content != nullptr)
        content->captureParameter (index);

    lastTouchedParameter = index;
    labelTimer.startTimer (labelDelayMs);
}

juce::String PluginWindow::touchedParameterText (int index) const
{
    // A parameter the plug-in names shows its name; one without a name its index.
    if (node != nullptr)
        if (auto* processor = node->getProcessor())
            if (auto* parameter = processor->getParameters()[index])
                if (const auto name = parameter->getName (128).trim(); name.isNotEmpty())
                    return name;

    return "Param# " + juce::String (index);
}

// Runs in two phases. After touching parameter 3, the first call shows its name, starts the hold
// time and sets the index to -1; the second finds -1 and puts the plug-in's name back, leaving the
// timer stopped. A touch during the hold starts over with the delay.
void PluginWindow::parameterLabelTimerCallback()
{
    labelTimer.stopTimer();

    if (content == nullptr)
        return;

    if (lastTouchedParameter >= 0)
    {
        content->updateTitle (touchedParameterText (lastTouchedParameter));
        labelTimer.startTimer (labelHoldMs);
        lastTouchedParameter = -1;
    }
    else
    {
        content->updateTitle (pluginNameText);
    }
}

//==============================================================================
PluginWindow* PluginWindow::findWindowFor (RackSpace* r, juce::uint32 id)
{
    // Searches from the newest window and compares the stored id, not the node pointer; the kind
    // plays no part.
    for (int i = openWindows().size(); --i >= 0;)
        if (auto* w = openWindows()[i]; w->rackspace == r && w->nodeId == id)
            return w;

    return nullptr;
}

void PluginWindow::closeCurrentlyOpenWindowsFor (RackSpace* r, juce::uint32 id)
{
    // A node can have several windows of different kinds. The loop ends because each destructor
    // takes its window off the list.
    while (auto* w = findWindowFor (r, id))
        delete w;
}

void PluginWindow::closeAllWindowsOf (RackSpace* r)
{
    // Goes backwards because each delete shortens the list; the entries still to be visited keep
    // their index.
    for (int i = openWindows().size(); --i >= 0;)
        if (auto* w = openWindows()[i]; w != nullptr && w->rackspace == r)
            delete w;
}

void PluginWindow::bringWindowsOfToFront (RackSpace* r)
{
    // Works on a copy of weak pointers, so a window that goes away while others are being raised
    // is skipped.
    juce::Array<juce::Component::SafePointer<PluginWindow>> ours;

    for (auto* w : openWindows())
        if (w != nullptr && w->rackspace == r && w->isVisible() && w->isOnDesktop())
            ours.add (w);

    // Raised, never activated: a performer who switched from the main window keeps
    // typing there. In the order they were opened, so that the newest ends on top.
    for (auto& w : ours)
        if (w != nullptr)
            WindowStacking::raiseWithoutFocus (*w);
}

void PluginWindow::closeAllCurrentlyOpenWindows()
{
    while (! openWindows().isEmpty())
        delete openWindows().getLast();

    auto* mm = juce::MessageManager::getInstanceWithoutCreating();

    // Lets pending messages run after the windows are gone, but only on the message thread and not
    // once the application has been told to stop.
    if (mm != nullptr && mm->isThisTheMessageThread() && ! mm->hasStopMessageBeenSent())
        NestedMessageLoop::run (50);
}

int PluginWindow::getNumOpenWindows()
{
    return openWindows().size();
}

// Hands out one shared adapter that lets code knowing only the BlockWindows interface reach the
// static functions of this class.
BlockWindows& PluginWindow::getBlockWindows()
{
    struct Windows : public BlockWindows
    {
        bool hideWindow (RackSpace& r, juce::uint32 nodeId) override
        {
            auto* window = findWindowFor (&r, nodeId);

            if (window == nullptr || ! window->isVisible())
                return false;

            // Hidden, not deleted: the window keeps its editor and its place in the list. The
            // result is true only when a visible window was actually hidden.
            window->setVisible (false);
            return true;
        }

        void showWindow (RackSpace& r, juce::AudioProcessorGraph::Node& node) override
        {
            openPluginWindow (&r, &node);
        }

        void bringWindowsToFront (RackSpace& r) override                 { bringWindowsOfToFront (&r); }
        void closeWindows (RackSpace& r, juce::uint32 nodeId) override   { closeCurrentlyOpenWindowsFor (&r, nodeId); }
        void closeAllWindows (RackSpace& r) override                     { closeAllWindowsOf (&r); }
        void closeEveryWindow() override                                  { closeAllCurrentlyOpenWindows(); }
    };

    static Windows windows;
    return windows;
}
