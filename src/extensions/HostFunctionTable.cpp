/*
 * Gives extensions their way into the host: C-style functions gathered in one map from name to
 * address, which lookup() answers from once build() has filled it. Most functions walk from the
 * ExternalAPI instance to the engine context, the gig and then a rackspace, widget or setlist, and
 * fall back to a neutral result when a link is null. Text crosses the border through ExtensionText
 * in both directions. Plug-in blocks are used under the handle lock and setlists are read under
 * the model lock, while walks over graph nodes and panels, and changes to views, run on the
 * message thread. The script stack functions take the engine pointer in place of a handle and turn
 * exceptions into reported errors.
 */
#include "extensions/HostFunctionTable.h"

#include "base/AppProperties.h"
#include "base/FileHelpers.h"
#include "base/StatusMessages.h"
#include "engine/EngineContext.h"
#include "engine/GigManager.h"
#include "engine/GlobalRackspace.h"
#include "engine/PanelWidget.h"
#include "engine/RackSpace.h"
#include "engine/RackSpaceState.h"
#include "extensions/ExternalAPI.h"
#include "extensions/ExtensionMidi.h"
#include "extensions/ExtensionText.h"
#include "extensions/KVExtensionInterface.h"
#include "mididevice/KVAudioDeviceManager.h"
#include "pluginwindows/PluginWindow.h"
#include "script/vm/KVScriptSystemServices.h"
#include "script/vm/RuntimeEngine.h"
#include "script/vm/TapTempoDetector.h"
#include "scriptsystem/ScriptMidiDevices.h"
#include "scriptsystem/ScriptTargets.h"
#include "scriptsystem/ScriptWindowAccess.h"
#include "scriptsystem/SystemFunctionFamilies.h"
#include "setlist/Setlist.h"
#include "setlist/SetlistCollection.h"
#include "setlist/Song.h"
#include "setlist/SongPart.h"
#include "widgets/VantorWidget.h"

#include <atomic>
#include <cmath>
#include <map>
#include <mutex>
#include <type_traits>

namespace
{
using Handle = void*;

// A function-local static is built at first use, so the map exists whatever the order in which the
// program's static objects are initialised. Hold tableLock() for any access.
std::map<juce::String, void*>& table()
{
    static std::map<juce::String, void*> functions;
    return functions;
}

// A plain std::mutex is not recursive: code that holds it must not call build(), lookup() or
// getNames(), which lock it again.
std::mutex& tableLock()
{
    static std::mutex lock;
    return lock;
}

ExternalAPI* manager()                         { return ExternalAPI::getInstanceIfExists(); }
// Null travels down the chain from manager() to engine() to gig(), so callers test the last link
// and need not ask which one failed.
EngineContext* engine()                        { auto* api = manager(); return api != nullptr ? &api->getContext() : nullptr; }
juce::String textIn (const char* text)         { return ExtensionText::fromExtension (text); }
int textOut (const juce::String& text, char* buffer, int size)   { return ExtensionText::copyOut (text, buffer, size); }

// Turns the handle an extension passes back into its library, or null when no library has it.
// Functions that leave their Handle parameter unnamed skip this step and answer whoever calls.
APILibraryItem* caller (Handle handle)
{
    auto* api = manager();
    return api != nullptr ? api->findLibraryByHandle (handle) : nullptr;
}

GigManager* gig()
{
    auto* context = engine();
    return context != nullptr ? context->findGig() : nullptr;
}

//==============================================================================
// Shared helpers of the families

/** Runs a job on the message thread and answers what it returned: at once on the message
    thread, else posted and waited for (the failure when it has not run within the time). */
template <typename Result>
Result onMessageThread (std::function<Result()> job, Result failure, int timeoutMs = 20000)
{
    // JUCE's getInstance() would create a manager when there is none and take the calling thread
    // for the message thread. Without a manager nothing could run the job, so the failure is
    // returned.
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    if (mm == nullptr)
        return failure;

    // Posting and then waiting here would block the very thread that has to run the job.
    if (mm->isThisTheMessageThread())
        return job();

    // Owned jointly by the waiting caller and the posted job. If the wait runs out first, the job
    // still finds a live object to write to. For the same reason a job must capture by value,
    // never by reference to the caller's locals.
    struct Outcome { juce::WaitableEvent done; Result result; };
    auto outcome = std::make_shared<Outcome>();
    outcome->result = failure;
    juce::MessageManager::callAsync ([job = std::move (job), outcome]
    {
        outcome->result = job();
        outcome->done.signal();
    });
    // The result is read only after the signal, which the job gives once it has stored it. A
    // timeout, 20 seconds by default, does not cancel the job: a failure answer can therefore be
    // followed by the job running later.
    return outcome->done.wait (timeoutMs) ? outcome->result : failure;
}

RackSpace* currentRackspace()
{
    auto* g = gig();
    return g != nullptr ? g->getCurrentRackspace (false) : nullptr;
}

// The cast gives both branches of the conditional one type, since the global rackspace has a class
// of its own. Either branch may answer null.
RackSpace* chosenRackspace (bool useGlobalRackspace)
{
    auto* g = gig();
    if (g == nullptr)
        return nullptr;
    return useGlobalRackspace ? static_cast<RackSpace*> (g->getGlobalRackspace()) : g->getCurrentRackspace (false);
}

// With three rackspaces, 0 to 2 are accepted, while -1 and 3 give null. The index functions below
// lean on this check in place of their own.
RackSpace* rackspaceAt (int index)
{
    auto* g = gig();
    return g != nullptr && juce::isPositiveAndBelow (index, g->getNumRackspaces()) ? g->getRackspace (index) : nullptr;
}

bool inSetlistMode()
{
    auto* context = engine();
    return context != nullptr && context->isSetlistMode();
}

//==============================================================================
// Application, transport and views
int  KV_GetPathToMe (Handle h, char* buffer, int size)
{
    // An unknown handle gets 0 and its buffer is left untouched.
    auto* library = caller (h);
    return library != nullptr ? textOut (library->getLibraryFolder(), buffer, size) : 0;
}

int KV_GetInstanceName (Handle, char* buffer, int size)
{
    // The options file's suffix: the "-in=" name, "settings" for the default instance.
    auto* file = getAppProperties().getPropertiesFile();
    // getFileExtension() keeps the dot, so ".settings" becomes "settings". With no options file an
    // empty text is copied out.
    return textOut (file != nullptr ? file->getFile().getFileExtension().fromFirstOccurrenceOf (".", false, false) : juce::String(),
                    buffer, size);
}

bool tunerShowing()
{
    auto* access = ScriptWindowAccess::getInstance();
    return access != nullptr && access->isScriptViewShowing (ScriptWindowAccess::View::tuner);
}

// Posts and returns, so the view has usually not changed yet when the extension's call comes back.
void showView (ScriptWindowAccess::View view, bool show)
{
    if (ScriptWindowAccess::getInstance() == nullptr)
        return;

    juce::MessageManager::callAsync ([view, show]
    {
        // Fetched again, as the instance seen before posting may be gone by the time the job runs.
        if (auto* access = ScriptWindowAccess::getInstance())
            access->showScriptView (view, show);
    });
}

void KV_ShowTuner (Handle h, bool show)
{
    // Comparing with the present state saves posting a request that would change nothing.
    if (caller (h) != nullptr && show != tunerShowing())
        showView (ScriptWindowAccess::View::tuner, show);
}
bool KV_TunerShowing (Handle h)                              { return caller (h) != nullptr && tunerShowing(); }

void KV_SetPlayheadState (Handle h, bool play)
{
    if (auto* g = gig(); g != nullptr && caller (h) != nullptr)
        g->setPlaying (play, false);
}
bool KV_GetPlayheadState (Handle h)
{
    auto* g = gig();
    // A start that is still pending counts as playing, so an extension that has just asked for
    // playback need not wait for the playhead to move before it reads true.
    return g != nullptr && caller (h) != nullptr && (g->playHead.isPlaying() || g->playHead.isStartPending());
}
void KV_EnableMetronome (Handle h, bool on)
{
    if (auto* g = gig(); g != nullptr && caller (h) != nullptr)
        g->setMetronomeActive (on);
}
bool KV_MetronomeEnabled (Handle h)
{
    auto* g = gig();
    return g != nullptr && caller (h) != nullptr && g->isMetronomeActive();
}
void KV_SwitchToSetlistView (Handle)                         { showView (ScriptWindowAccess::View::setlist, true); }
void KV_SwitchToWiringView (Handle)                          { showView (ScriptWindowAccess::View::wiring, true); }
void KV_SwitchToPanelView (Handle)                           { showView (ScriptWindowAccess::View::panels, true); }
// A NaN is stopped here because every comparison with it is false, which makes range tests
// unreliable.
void KV_SetBPM (Handle, double bpm)
{
    // The gig manager ignores what lies outside 20..640 (-1 restores the gig's tempo).
    if (auto* g = gig(); g != nullptr && ! std::isnan (bpm))
        g->setTempo ((float) bpm, false);
}
double KV_GetBPM (Handle)
{
    auto* g = gig();
    // The tempo is rounded to single precision on its way out: 120.1 reads back as about
    // 120.0999985. Extensions should compare with a tolerance. 0.0 means that there is no gig.
    return g != nullptr ? (double) (float) g->getCurrentTempo() : 0.0;
}
void KV_GetCurrentTimeSignature (Handle, int* numerator, int* denominator)
{
    auto* g = gig();
    // Without a gig both targets keep what the extension had in them, so it should set them
    // beforehand. Either pointer may be null when just one number is wanted.
    if (g == nullptr)
        return;
    if (numerator != nullptr)   *numerator = g->getCurrentTimeSigNumerator();
    if (denominator != nullptr) *denominator = g->getCurrentTimeSigDenominator();
}
void KV_Tap (Handle)                                         { tapTempo(); }
void KV_Panic (Handle)
{
    if (auto* g = gig())
        g->panic();
}
bool KV_SaveGigUnconditionally (Handle, bool option)
{
    // A true option refuses the save outright. The gig test spares a wait on the message thread
    // when there is nothing to save.
    if (option || gig() == nullptr)
        return false;

    // Saving and loading touch the panels: on the message thread.
    return onMessageThread<bool> ([]
    {
        // Looked up again on the message thread, since the gig may have changed while the job was
        // queued. A gig that has no file yet is refused before save() is reached.
        auto* g = gig();
        return g != nullptr && g->getFile() != juce::File()
                && g->save (false, false) == juce::FileBasedDocument::savedOk;
    }, false);
}
bool KV_LoadGigByIndex (Handle, int index)
{
    if (gig() == nullptr)
        return false;

    // The index is captured by value because the job may outlive this call when the wait times
    // out.
    return onMessageThread<bool> ([index]
    {
        auto* g = gig();
        return g != nullptr && g->loadGigFileByIndex (index);
    }, false);
}
// Both log functions end in the same call and differ in its flag alone: this one fixes it to
// false, the next lets the extension choose.
void KV_ConsoleLog (Handle, const char* text)                { postScriptLogLine (textIn (text), false); }
void KV_ScriptLog (Handle, const char* text, bool show)      { postScriptLogLine (textIn (text), show); }

//==============================================================================
// Plug-ins: blocks by handle, read and set under the read side of the block-handle lock.
using Node = juce::AudioProcessorGraph::Node;

// Runs the function while the handle lock is held and answers whether the handle named a block.
// The node reference holds for the length of the callback only, so callers copy out what they
// need. Work that changes the graph belongs after the return, as KV_SetPluginParameter does it.
bool withBlock (const char* pluginHandle, bool useGlobalRackspace, const std::function<void (RackSpace&, Node&)>& function)
{
    auto* rackspace = chosenRackspace (useGlobalRackspace);
    if (rackspace == nullptr)
        return false;

    bool found = false;
    rackspace->blockNames().withNodeForHandle (textIn (pluginHandle), [&] (Node* node)
    {
        // The callback is run for an unknown handle too, with a null node; found then stays false.
        if (node == nullptr)
            return;
        found = true;
        // KV_PluginExists passes an empty function to ask for existence alone, and calling an
        // empty std::function throws.
        if (function)
            function (*rackspace, *node);
    });
    return found;
}

// The graph's node list changes on the message thread only: it is walked there.
int KV_GetPluginList (Handle, char* buffer, int size, bool useGlobalRackspace)
{
    // Tested before posting to avoid a pointless wait, then resolved again inside the job, where
    // the rackspace is really used.
    if (chosenRackspace (useGlobalRackspace) == nullptr)
        return 0;

    const auto handles = onMessageThread<juce::StringArray> ([useGlobalRackspace]
    {
        juce::StringArray found;
        if (auto* rackspace = chosenRackspace (useGlobalRackspace))
            rackspace->forEachGraphNode ([&] (Node* node)
            {
                // Nodes without a handle name cannot be addressed by an extension and are left out
                // of the list.
                if (node != nullptr)
                    if (auto handle = rackspace->blockNames().getNodeHandleName (node->nodeID.uid); handle.isNotEmpty())
                        found.add (handle);
            });
        return found;
    }, {});
    // One handle to a line: two blocks "a" and "b" give "a", a line feed and "b", with no line
    // feed at the end. A timeout gives an empty list.
    return textOut (handles.joinIntoString ("\n"), buffer, size);
}

bool KV_PluginExists (Handle, const char* pluginHandle, bool useGlobalRackspace)
{
    return withBlock (pluginHandle, useGlobalRackspace, {});
}

// Just the lower bound is tested because JUCE's Array answers null for an index past its end: with
// 5 parameters, index 5 gives null. Call it under the handle lock, since the pointer belongs to
// the node's processor.
juce::AudioProcessorParameter* parameterOf (Node& node, int index)
{
    auto* processor = node.getProcessor();
    return processor != nullptr && index >= 0 ? processor->getParameters()[index] : nullptr;
}

// Two negative indexes have a meaning of their own: -1 brings up the plug-in's editor window and
// -2 sets the bypass from the value. From -3 downwards, as past the last parameter, nothing
// happens.
void KV_SetPluginParameter (Handle, const char* pluginHandle, int index, double value, bool useGlobalRackspace)
{
    // These two carry the request out of the locked section, which merely notes what is wanted. A
    // node id of 0 stands for no bypass request.
    juce::uint32 bypassNode = 0;
    bool editor = false;

    withBlock (pluginHandle, useGlobalRackspace, [&] (RackSpace&, Node& node)
    {
        // Tested before the parameter branch, whose lookup would turn these negative indexes away.
        // A parameter value is clamped to 0..1, so 1.7 is set as 1.0, and a NaN is dropped because
        // clamping would let it through.
        if (index == -2)
            bypassNode = node.nodeID.uid;
        else if (index == -1)
            editor = true;
        else if (auto* parameter = parameterOf (node, index); parameter != nullptr && ! std::isnan (value))
            parameter->setValueNotifyingHost ((float) juce::jlimit (0.0, 1.0, value));
    });

    // The bypass changes the graph's own state: outside the handle map's lock.
    if (bypassNode != 0)
        if (auto* rackspace = chosenRackspace (useGlobalRackspace))
            rackspace->setPluginBypassed (bypassNode, value != 0.0);   // a NaN bypasses too

    // The handle is copied into a string at once, while the extension's pointer is still valid;
    // the job runs after this function may have returned.
    if (editor)
        juce::MessageManager::callAsync ([handle = textIn (pluginHandle), useGlobalRackspace]
        {
            // Resolved when the job runs: if the current rackspace has changed since the call, the
            // handle is searched for in the new one.
            auto* rackspace = chosenRackspace (useGlobalRackspace);
            if (rackspace == nullptr)
                return;
            // A counted reference keeps the node alive after the handle lock is released, so the
            // window can be fetched and shown without holding that lock.
            Node::Ptr node;
            rackspace->blockNames().withNodeForHandle (handle, [&] (Node* n) { node = n; });
            if (node != nullptr)
                if (auto* window = PluginWindow::getWindowFor (rackspace, node.get(), 0))
                {
                    window->setVisible (true);
                    window->toFront (true);
                }
        });
}

// The special indexes of KV_SetPluginParameter do not work here: any negative index reads 0.0, so
// the bypass state cannot be queried this way. An unknown block or parameter reads 0.0 as well,
// the same as a parameter at its minimum.
double KV_GetPluginParameter (Handle, const char* pluginHandle, int index, bool useGlobalRackspace)
{
    double result = 0.0;
    withBlock (pluginHandle, useGlobalRackspace, [&] (RackSpace&, Node& node)
    {
        if (auto* parameter = parameterOf (node, index))
            result = (double) parameter->getValue();
    });
    return result;
}

// 0 stands both for an unknown handle and for a plug-in without parameters; KV_PluginExists tells
// them apart.
int KV_GetPluginParameterCount (Handle, const char* pluginHandle, bool useGlobalRackspace)
{
    int result = 0;
    withBlock (pluginHandle, useGlobalRackspace, [&] (RackSpace&, Node& node)
    {
        if (auto* processor = node.getProcessor())
            result = processor->getParameters().size();
    });
    return result;
}

int KV_GetPluginParameterName (Handle, const char* pluginHandle, int index, char* buffer, int size, bool useGlobalRackspace)
{
    int result = 0;
    withBlock (pluginHandle, useGlobalRackspace, [&] (RackSpace&, Node& node)
    {
        // The text goes into the extension's buffer inside the callback, while the lock still
        // protects the parameter. The 1024 is the longest name asked of the plug-in.
        if (auto* parameter = parameterOf (node, index))
            result = textOut (parameter->getName (1024), buffer, size);
    });
    return result;
}

int KV_GetPluginParameterText (Handle, const char* pluginHandle, int index, char* buffer, int size, bool useGlobalRackspace)
{
    int result = 0;
    withBlock (pluginHandle, useGlobalRackspace, [&] (RackSpace&, Node& node)
    {
        // Describes the value the parameter has now, so text and number read in two calls can
        // differ if it moves in between.
        if (auto* parameter = parameterOf (node, index))
            result = textOut (parameter->getCurrentValueAsText(), buffer, size);
    });
    return result;
}

int KV_GetPluginCaption (Handle, const char* pluginHandle, char* buffer, int size, bool useGlobalRackspace)
{
    int result = 0;
    withBlock (pluginHandle, useGlobalRackspace, [&] (RackSpace& rackspace, Node& node)
    {
        // The caption is looked up from the node itself, whereas KV_GetPluginName below asks for
        // the plug-in's name by node id.
        result = textOut (rackspace.blockNames().getNodeName (&node), buffer, size);
    });
    return result;
}

int KV_GetPluginName (Handle, const char* pluginHandle, char* buffer, int size, bool useGlobalRackspace)
{
    int result = 0;
    withBlock (pluginHandle, useGlobalRackspace, [&] (RackSpace& rackspace, Node& node)
    {
        result = textOut (rackspace.blockNames().getPluginName (node.nodeID.uid), buffer, size);
    });
    return result;
}

// Declared ahead of its definition because the mapping function below already needs it.
VantorWidget* findWidgetForExtension (const char* widgetHandle);

// Works in two stages: the block is resolved to a plain node id and parameter number under the
// handle lock, then these numbers are posted to the widget. No node pointer leaves the lock.
void KV_MapWidgetToPluginParameter (Handle, const char* widgetHandle, const char* pluginHandle, int index, bool useGlobalRackspace)
{
    auto* rackspace = chosenRackspace (useGlobalRackspace);
    auto* widget = findWidgetForExtension (widgetHandle);

    // The widget must belong to the rackspace addressed.
    if (rackspace == nullptr || widget == nullptr || rackspace->findWidgetByHandle (textIn (widgetHandle)) != widget)
        return;

    // The id 0 means unmapped. The separate found flag tells that deliberate 0 from a handle that
    // named no block, which must leave the widget as it is.
    juce::uint32 nodeId = 0;
    int parameter = index;
    bool found = false;

    withBlock (pluginHandle, useGlobalRackspace, [&] (RackSpace&, Node& node)
    {
        auto* processor = node.getProcessor();
        if (processor == nullptr)
            return;

        // Set before the index is judged, so an index out of range still reaches the widget as a
        // request to unmap. With 10 parameters, 0 to 9 map, while 10 or -3 clear the mapping.
        found = true;
        nodeId = node.nodeID.uid;

        // The extension's two special numbers are translated into the widget's own constants,
        // which keeps the interface's numbering apart from the widget's.
        if (index == -1)
            parameter = VantorWidget::editorParameter;
        else if (index == -2)
            parameter = VantorWidget::bypassParameter;
        else if (index <= -3 || index >= processor->getParameters().size())
            nodeId = 0;   // unmaps the widget
    });

    // Posted, so the mapping may not be in place yet on return. When unmapping, the widget's
    // parameter number is left as it was.
    if (found)
        ScriptTargets::postToWidget (*widget, [nodeId, parameter] (VantorWidget& live)
        {
            live.setMappedNode (nodeId);
            if (nodeId != 0)
                live.setMappedParameter (parameter);
        });
}

//==============================================================================
// Widgets, by handle: the current rackspace's first, then the global rackspace's.
VantorWidget* findWidgetForExtension (const char* widgetHandle)
{
    const auto handle = textIn (widgetHandle);
    auto* g = gig();
    if (g == nullptr)
        return nullptr;

    // A handle used in both rackspaces answers the current one's widget and hides the global one.
    // The same handle can therefore mean another widget after a rackspace switch.
    if (auto* current = g->getCurrentRackspace (false))
        if (auto* w = current->findWidgetByHandle (handle))
            return w;

    if (auto* global = g->getGlobalRackspace())
        return global->findWidgetByHandle (handle);

    return nullptr;
}

/** Label widgets of the framed style draw a shape with fill and outline. */
bool hasShape (const VantorWidget& w)   { return (w.getType() == VantorWidget::label) && w.getStyle() == 0; }

// The panels change on the message thread only: they are walked there.
int KV_GetWidgetList (Handle, char* buffer, int size, bool useGlobalRackspace)
{
    if (chosenRackspace (useGlobalRackspace) == nullptr)
        return 0;

    // Captures the flag alone and finds the rackspace again inside the job, which may run after a
    // switch or after the caller has stopped waiting.
    const auto entries = onMessageThread<juce::StringArray> ([useGlobalRackspace]
    {
        juce::StringArray found;
        if (auto* rackspace = chosenRackspace (useGlobalRackspace))
            rackspace->widgets().forEachWidget ([&] (PanelWidget* w)
            {
                // Panel widgets that offer no script widget are still listed, under the type
                // "Unknown": one with the handle "vol" gives "Unknown:vol".
                auto* widget = w != nullptr ? w->asScriptWidget() : nullptr;
                found.add ((widget != nullptr ? widget->getTypeName() : juce::String ("Unknown")) + ":"
                           + (w != nullptr ? w->handle : juce::String()));
                return false;
            });
        return found;
    }, {});
    return textOut (entries.joinIntoString ("\n"), buffer, size);
}

bool   KV_WidgetExists (Handle, const char* handle)          { return findWidgetForExtension (handle) != nullptr; }
// 0.0 stands for an unknown handle as well as for a widget at its lowest value; KV_WidgetExists
// tells them apart.
double KV_GetWidgetValue (Handle, const char* handle)
{
    auto* w = findWidgetForExtension (handle);
    return w != nullptr ? (double) w->currentValue() : 0.0;
}
int KV_GetWidgetTextValue (Handle, const char* handle, char* buffer, int size)
{
    auto* w = findWidgetForExtension (handle);
    return w != nullptr ? textOut (w->binding().getParameterValueText(), buffer, size) : 0;
}
bool KV_SetWidgetValue (Handle, const char* handle, double value)
{
    auto* w = findWidgetForExtension (handle);
    if (w == nullptr || std::isnan (value))
        return false;

    // Out-of-range values are clamped, not refused: 1.5 sets 1.0, -0.2 sets 0.0, and both answer
    // true. A NaN had to be turned away above because jlimit would pass it through unchanged.
    w->setValue ((float) juce::jlimit (0.0, 1.0, value));
    return true;
}
int KV_GetWidgetCaption (Handle, const char* handle, char* buffer, int size)
{
    auto* w = findWidgetForExtension (handle);
    return w != nullptr ? textOut (w->getCaptionLabel().getText(), buffer, size) : 0;
}
bool KV_SetWidgetCaption (Handle, const char* handle, const char* caption)
{
    auto* w = findWidgetForExtension (handle);
    if (w == nullptr)
        return false;

    // The caption is a label on screen: set where the components live (at once when
    // called there), tokens expanded and heard by the extensions.
    const auto text = textIn (caption);
    // One job serves both roads below. It holds the caption as a string of its own, as the
    // extension's pointer need not outlive the call. The OSC name address is updated after the new
    // caption is in place.
    auto job = [text] (VantorWidget& live)
    {
        live.setCaption (text, true, false);
        live.binding().updateOSCNameAddress();
    };

    // On the message thread the caption is set before the function returns, so reading it back
    // gives the new text. From other threads true means that the widget was found and the change
    // handed on.
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    if (mm != nullptr && mm->isThisTheMessageThread())
        job (*w);
    else
        ScriptTargets::postToWidget (*w, job);
    return true;
}

int KV_RGBAToColor (Handle, double red, double green, double blue, double alpha)
{
    return (int) WidgetFunctionMath::colourFromRgba (red, green, blue, alpha);
}
// The reverse direction: alpha sits in the top byte, then red, green and blue. 0xff804000 gives
// alpha 1.0, red 128/255 or about 0.502, green 64/255 or about 0.251, and blue 0.0. Null targets
// are skipped.
void KV_ColorToRGBA (Handle, int colour, double* red, double* green, double* blue, double* alpha)
{
    // An opaque colour is negative as an int; taken as unsigned, its shifts bring in zeros and not
    // copies of the sign bit.
    const auto bits = (juce::uint32) colour;
    auto component = [bits] (int shift) { return (double) ((float) ((bits >> shift) & 0xffu) / 255.0f); };
    if (red != nullptr)   *red = component (16);
    if (green != nullptr) *green = component (8);
    if (blue != nullptr)  *blue = component (0);
    if (alpha != nullptr) *alpha = component (24);
}

// The store argument is a plain function pointer, so the lambdas passed in can capture nothing and
// the posted job carries just the pointer and a number. Widgets without a shape are left alone
// silently.
void setShape (const char* handle, int value, void (*store) (VantorWidget&, int))
{
    if (auto* w = findWidgetForExtension (handle); w != nullptr && hasShape (*w))
        ScriptTargets::postToWidget (*w, [store, value] (VantorWidget& live) { store (live, value); live.repaint(); });
}
// Reads at once on the calling thread, so a value handed to setShape() a moment ago may not show
// yet. 0 is also the answer for an unknown handle or a widget without a shape.
int getShape (const char* handle, int (*read) (const VantorWidget&))
{
    auto* w = findWidgetForExtension (handle);
    return w != nullptr && hasShape (*w) ? read (*w) : 0;
}

void KV_SetWidgetFillColor (Handle, const char* h, int colour)
{
    setShape (h, colour, [] (VantorWidget& w, int v) { w.look().setBackgroundColour ((juce::uint32) v); });
}
void KV_SetWidgetOutlineColor (Handle, const char* h, int colour)
{
    setShape (h, colour, [] (VantorWidget& w, int v) { w.look().setOutlineColour ((juce::uint32) v); });
}
void KV_SetWidgetOutlineThickness (Handle, const char* h, int thickness)
{
    // Clamped before posting: 0 becomes 1 and 150 becomes 99, so an outline cannot be removed by
    // asking for thickness 0.
    setShape (h, juce::jlimit (1, 99, thickness), [] (VantorWidget& w, int v) { w.look().setOutlineThickness (v); });
}
void KV_SetWidgetOutlineRoundness (Handle, const char* h, int roundness)
{
    // Here 0 is allowed, unlike for the thickness: -5 becomes 0 and 5000 becomes 999.
    setShape (h, juce::jlimit (0, 999, roundness), [] (VantorWidget& w, int v) { w.look().setOutlineRoundness (v); });
}
int KV_GetWidgetFillColor (Handle, const char* h)        { return getShape (h, [] (const VantorWidget& w) { return (int) w.look().getBackgroundColour(); }); }
int KV_GetWidgetOutlineColor (Handle, const char* h)     { return getShape (h, [] (const VantorWidget& w) { return (int) w.look().getOutlineColour(); }); }
int KV_GetWidgetOutlineThickness (Handle, const char* h) { return getShape (h, [] (const VantorWidget& w) { return w.look().getOutlineThickness(); }); }
int KV_GetWidgetOutlineRoundness (Handle, const char* h) { return getShape (h, [] (const VantorWidget& w) { return w.look().getOutlineRoundness(); }); }

void KV_SetWidgetHideOnPresentation (Handle, const char* handle, bool hide)
{
    if (auto* w = findWidgetForExtension (handle))
    {
        // The flag in the look is set right away so that KV_GetWidgetHideState answers the new
        // state at once; the component itself follows in the posted job.
        w->look().markHiddenInPresentation (hide);
        ScriptTargets::postToWidget (*w, [hide] (VantorWidget& live)
        {
            live.setHiddenInPresentation (hide);
            live.repaint();
        });
    }
}
bool KV_GetWidgetHideState (Handle, const char* handle)
{
    auto* w = findWidgetForExtension (handle);
    return w != nullptr && w->look().isHiddenInPresentation();
}
void KV_SetWidgetBounds (Handle, const char* handle, int x, int y, int width, int height)
{
    if (auto* w = findWidgetForExtension (handle))
        ScriptTargets::postWidgetBounds (*w, { x, y, width, height });
}
void KV_GetWidgetBounds (Handle, const char* handle, int* x, int* y, int* width, int* height)
{
    auto* w = findWidgetForExtension (handle);
    if (w == nullptr)
        return;

    // Positions are answered relative to the panel's margins: a widget whose left edge lies
    // exactly on panelMarginX reads x = 0, and one further left reads negative. Width and height
    // need no correction. Targets stay untouched for an unknown handle.
    const auto area = w->getBounds();
    if (x != nullptr)      *x = area.getX() - VantorWidget::panelMarginX;
    if (y != nullptr)      *y = area.getY() - VantorWidget::panelMarginY;
    if (width != nullptr)  *width = area.getWidth();
    if (height != nullptr) *height = area.getHeight();
}
// Does one of two things, by the sign of the value: it stores a new reset value, or moves the
// widget to the stored one. False means an unknown handle or a widget that has no reset value.
bool KV_ResetWidgetToDefault (Handle, const char* handle, double value)
{
    auto* w = findWidgetForExtension (handle);
    if (w == nullptr || ! w->supportsResetValue())
        return false;

    // 0.3 stores 0.3 and 2.0 stores 1.0, and this branch does not set the widget's current value.
    // With -1.0 the widget itself goes to the stored reset value.
    if (value >= 0.0)
        w->setResetValue (juce::jmin (value, 1.0));
    else
        w->setValue ((float) w->valueState().getResetValue());   // a negative value or NaN
    return true;
}

//==============================================================================
// Rackspaces and variations
int KV_GetRackspaceCount (Handle)
{
    auto* g = gig();
    return g != nullptr ? g->getNumRackspaces() : 0;
}
int KV_GetRackspaceName (Handle, int index, char* buffer, int size)
{
    auto* rackspace = rackspaceAt (index);
    // A bad index answers -1, so it can be told from an empty name; the setlist and song texts
    // further down answer 0 instead.
    return rackspace != nullptr ? textOut (rackspace->getName(), buffer, size) : -1;
}
int KV_GetCurrentRackspaceIndex (Handle)
{
    auto* g = gig();
    return g != nullptr ? g->getCurrentRackspaceIndex() : -1;
}
int KV_GetCurrentVariationIndex (Handle)
{
    auto* rackspace = currentRackspace();
    return rackspace != nullptr ? rackspace->variations().getCurrentVariationIndex() : -1;
}
int KV_GetVariationCount (Handle, int index)
{
    auto* rackspace = rackspaceAt (index);
    // -1 marks an index outside the rackspace list, which keeps it apart from a real count.
    return rackspace != nullptr ? rackspace->variations().getNumVariations() : -1;
}
int KV_GetVariationName (Handle, int index, int variation, char* buffer, int size)
{
    auto* rackspace = rackspaceAt (index);
    // The rackspace is tested first, since the variation's range can be read only from an existing
    // one.
    if (rackspace == nullptr || ! juce::isPositiveAndBelow (variation, rackspace->variations().getNumVariations()))
        return -1;
    return textOut (rackspace->variations().getVariationName (variation), buffer, size);
}

// The switches answer what the gig manager's switch answered: false when it refused
// (setlist mode, no audio device, an index outside the list).
bool KV_SwitchToRackspace (Handle, int index, int variation)
{
    auto* g = gig();
    if (g == nullptr || inSetlistMode())
        return false;

    // A negative index: the current rackspace, whose variation alone changes.
    if (index < 0)
    {
        // The current index is used only once a current rackspace is known to exist.
        if (g->getCurrentRackspace (false) == nullptr)
            return false;
        index = g->getCurrentRackspaceIndex();
    }

    auto* rackspace = rackspaceAt (index);
    if (rackspace == nullptr)
        return false;

    // An unknown variation number falls back to the first: with 4 variations, 7 or -1 become 0.
    // The switch by name below refuses in the like case.
    if (! juce::isPositiveAndBelow (variation, rackspace->variations().getNumVariations()))
        variation = 0;

    return g->switchToRackspace (index, variation, true, nullptr);
}

// An unknown variation name switches nothing: the extension asked for a variation
// that is not there, and is told so.
bool KV_SwitchToRackspaceName (Handle, const char* rackspaceName, const char* variationName)
{
    auto* g = gig();
    if (g == nullptr || inSetlistMode())
        return false;

    // A name that yields an index outside the list is caught by rackspaceAt(), so no separate test
    // is needed.
    const auto index = g->getRackspaceIndexByName (textIn (rackspaceName));
    auto* rackspace = rackspaceAt (index);
    if (rackspace == nullptr)
        return false;

    // Without a variation name, -1 is handed to the gig manager's switch as it stands; it is not
    // replaced by 0 as in KV_SwitchToRackspace.
    int variation = -1;
    if (variationName != nullptr)
    {
        variation = rackspace->variations().getVariationIndexByName (textIn (variationName));
        if (variation < 0)
            return false;
    }

    return g->switchToRackspace (index, variation, true, nullptr);
}
int KV_GetRackspaceUuid (Handle, int index, char* buffer, int size)
{
    auto* g = gig();
    // Only -1 addresses the global rackspace. Other negative numbers fall through to rackspaceAt()
    // and answer -1, as any bad index does.
    RackSpace* rackspace = index == -1 ? (g != nullptr ? g->getGlobalRackspace() : nullptr) : rackspaceAt (index);
    return rackspace != nullptr ? textOut (rackspace->getUid(), buffer, size) : -1;
}
void KV_Next (Handle)
{
    // In setlist mode the call is ignored and the extension is not told, as there is no result;
    // KV_InSetlistMode lets it ask first. KV_Previous follows the same rule.
    if (auto* g = gig(); g != nullptr && ! inSetlistMode())
        g->moveToNextVariation (false);
}
void KV_Previous (Handle)
{
    if (auto* g = gig(); g != nullptr && ! inSetlistMode())
        g->moveToPreviousVariation (false);
}

//==============================================================================
// Setlists, songs and song parts: read under the setlist lock.
SetlistCollection* setlists()
{
    auto* context = engine();
    return context != nullptr ? SetlistCollection::of (*context) : nullptr;
}

/** The read in setlist mode, under the setlist lock; the failure result otherwise. */
template <typename Result, typename Read>
Result readSetlists (Result failure, Read&& read, bool onlyInSetlistMode = true)
{
    // The collection and the mode are tested before the lock is taken, so a refused read never
    // waits for it.
    auto* c = setlists();
    if (c == nullptr || (onlyInSetlistMode && ! inSetlistMode()))
        return failure;

    // Held until the read has returned its result. Reads should answer numbers or copy their text
    // out inside the lambda; a song or setlist pointer must not leave it.
    const SetlistCollection::ModelLock lock (*c);
    return read (*c);
}

// Call it with the setlist lock held, as from readSetlists(); the song pointer is to be used no
// longer than that. Null covers both no current setlist and an index outside it.
Song* songAt (SetlistCollection& c, int index)
{
    auto* setlist = c.getCurrentSetlist();
    return setlist != nullptr && juce::isPositiveAndBelow (index, setlist->getNumSongs()) ? setlist->getSong (index) : nullptr;
}

// Shared frame of the song texts: the caller supplies just the step from song to string. That step
// and the copy into the extension's buffer both run under the setlist lock.
template <typename Text>
int songText (int songIndex, char* buffer, int size, Text&& text)
{
    return readSetlists (0, [&] (SetlistCollection& c)
    {
        auto* song = songAt (c, songIndex);
        return song != nullptr ? textOut (text (*song), buffer, size) : 0;
    });
}

bool KV_InSetlistMode (Handle)                               { return inSetlistMode(); }
int  KV_GetSetlistCount (Handle)                             { return readSetlists (-1, [] (SetlistCollection& c) { return c.getNumSetlists(); }); }
int  KV_GetSetlistName (Handle, int index, char* buffer, int size)
{
    return readSetlists (0, [&] (SetlistCollection& c)
    {
        auto* setlist = juce::isPositiveAndBelow (index, c.getNumSetlists()) ? c.getSetlist (index) : nullptr;
        return setlist != nullptr ? textOut (setlist->getName(), buffer, size) : 0;
    });
}
int  KV_GetCurrentSetlistIndex (Handle)
{
    // The index counts only while there is a current setlist; otherwise -1 is answered, the same
    // as outside setlist mode.
    return readSetlists (-1, [] (SetlistCollection& c) { return c.getCurrentSetlist() != nullptr ? c.getCurrentSetlistIndex() : -1; });
}
bool KV_SwitchToSetlist (Handle, int index)
{
    // The tests stand in this order because the index can be checked only against an existing
    // collection, and selectSetlist() is reached only with an index inside the list.
    auto* c = setlists();
    return c != nullptr && inSetlistMode() && juce::isPositiveAndBelow (index, c->getNumSetlists()) && c->selectSetlist (index);
}
int  KV_GetSongCount (Handle)
{
    return readSetlists (-1, [] (SetlistCollection& c) { auto* s = c.getCurrentSetlist(); return s != nullptr ? s->getNumSongs() : -1; });
}
int  KV_GetSongName (Handle, int song, char* buffer, int size)    { return songText (song, buffer, size, [] (Song& s) { return s.getName(); }); }
int  KV_GetArtistName (Handle, int song, char* buffer, int size)  { return songText (song, buffer, size, [] (Song& s) { return s.artist; }); }
int  KV_GetSongUuid (Handle, int song, char* buffer, int size)    { return songText (song, buffer, size, [] (Song& s) { return s.getUid(); }); }
int  KV_GetChordProFilenameForSong (Handle, int song, char* buffer, int size)
{
    return songText (song, buffer, size, [] (Song& s)
    {
        // The song stores its file relative to the chord folder, so the folder is put in front.
        const auto path = withTrailingBackslash (getAppProperties().getChordFolder()) + s.lyricsFile;
        // JUCE's File expects an absolute path. A relative one, such as from an unset chord
        // folder, is replaced by an empty string, which makes a File that does not exist.
        const juce::File file (juce::File::isAbsolutePath (path) ? path : juce::String());
        // Without a file name the path would be the bare folder. The extension gets a path only if
        // the file is on disk at this moment, else an empty text.
        return s.lyricsFile.isNotEmpty() && file.existsAsFile() ? path : juce::String();
    });
}
int  KV_GetCurrentSongIndex (Handle)
{
    return readSetlists (-1, [] (SetlistCollection& c)
    {
        auto* s = c.getCurrentSetlist();
        // Both the setlist and its current song must exist before the index is passed on, so an
        // index that points at no song is answered as -1.
        return s != nullptr && s->getCurrentSong() != nullptr ? s->getCurrentSongIndex() : -1;
    });
}
int  KV_GetSongpartCount (Handle, int song)
{
    return readSetlists (-1, [song] (SetlistCollection& c) { auto* s = songAt (c, song); return s != nullptr ? s->getNumParts() : -1; });
}
// Builds on songAt() and shares its rule: call it under the setlist lock and drop the pointer with
// it. Either index out of range gives null.
SongPart* partAt (SetlistCollection& c, int song, int part)
{
    auto* s = songAt (c, song);
    return s != nullptr && juce::isPositiveAndBelow (part, s->getNumParts()) ? s->getPart (part) : nullptr;
}
int  KV_GetSongpartName (Handle, int song, int part, char* buffer, int size)
{
    return readSetlists (0, [&] (SetlistCollection& c)
    {
        auto* p = partAt (c, song, part);
        return p != nullptr ? textOut (p->getName(), buffer, size) : 0;
    });
}
int  KV_GetVariationNameForSongPart (Handle, int song, int part, char* buffer, int size)
{
    return readSetlists (0, [&] (SetlistCollection& c)
    {
        auto* p = partAt (c, song, part);
        // A part names its rackspace by index, which is checked against the gig's present list;
        // one that no longer fits gives null and the answer 0.
        auto* rackspace = p != nullptr ? rackspaceAt (p->rackspaceIndex) : nullptr;
        if (rackspace == nullptr || p->variationIndex < 0)
            return 0;
        // A variation number past the end is answered with an empty text, not with the plain 0
        // above, so the buffer is still written. With 3 variations this holds from 3 upwards.
        return textOut (p->variationIndex < rackspace->variations().getNumVariations() ? rackspace->variations().getVariationName (p->variationIndex)
                                                                         : juce::String(), buffer, size);
    });
}
int  KV_GetCurrentSongpartIndex (Handle)
{
    return readSetlists (-1, [] (SetlistCollection& c)
    {
        auto* s = c.getCurrentSong();
        return s != nullptr ? s->getCurrentPartIndex() : -1;
    });
}
bool KV_SwitchToSong (Handle, int song, int part)
{
    // Needs a current setlist but does not ask for setlist mode, unlike KV_SwitchToSetlist. Song
    // and part go to selectSong() as they come, and its answer is returned.
    auto* c = setlists();
    auto* setlist = c != nullptr ? c->getCurrentSetlist() : nullptr;
    return setlist != nullptr && setlist->selectSong (song, part);
}
bool KV_SwitchToSongPart (Handle, int part)
{
    auto* c = setlists();
    auto* song = c != nullptr ? c->getCurrentSong() : nullptr;
    // The part is checked against the current song before it is selected, so a negative or too
    // large number answers false and changes nothing.
    return song != nullptr && juce::isPositiveAndBelow (part, song->getNumParts()) && song->selectPart (part);
}

//==============================================================================
// MIDI. The bytes must form one whole message (ExtensionMidi): anything else is
// dropped, not sent.
int KV_TextToHexString (Handle, const char* text, char* buffer, int size)
{
    // Spells each byte as two hex digits with a space between: "Hi" gives "48 69". Reading stops
    // at the first zero byte, so data that contains zeros cannot be shown whole. A null text gives
    // an empty result.
    juce::String hex;
    // Read as unsigned char so that bytes from 0x80 upwards stay positive. As a signed char, 0x90
    // would widen to a negative int and print as "ffffff90".
    for (auto* p = reinterpret_cast<const unsigned char*> (text); p != nullptr && *p != 0; ++p)
        hex << (hex.isEmpty() ? "" : " ") << juce::String::toHexString ((int) *p).paddedLeft ('0', 2);
    return textOut (hex, buffer, size);
}
int KV_GetMidiInDeviceCount (Handle)
{
    auto* context = engine();
    return context != nullptr ? HostFunctionTable::getMidiDeviceNames (*context, true).size() : 0;
}
int KV_GetMidiInDeviceName (Handle, int index, char* buffer, int size)
{
    auto* context = engine();
    // The list is fetched anew for each call, so an index is good only as long as the devices stay
    // the same between asking for the count and asking for the name.
    const auto names = context != nullptr ? HostFunctionTable::getMidiDeviceNames (*context, true) : juce::StringArray();
    return juce::isPositiveAndBelow (index, names.size()) ? textOut (names[index], buffer, size) : 0;
}
int KV_GetMidiOutDeviceCount (Handle)
{
    auto* context = engine();
    return context != nullptr ? HostFunctionTable::getMidiDeviceNames (*context, false).size() : 0;
}
int KV_GetMidiOutDeviceName (Handle, int index, char* buffer, int size)
{
    auto* context = engine();
    const auto names = context != nullptr ? HostFunctionTable::getMidiDeviceNames (*context, false) : juce::StringArray();
    return juce::isPositiveAndBelow (index, names.size()) ? textOut (names[index], buffer, size) : 0;
}
void KV_SendMidiMessageToMidiOutDevice (Handle, const char* deviceName, const unsigned char* data, int length)
{
    juce::MidiMessage message;
    auto* devices = ScriptMidiDevices::getInstance();
    const auto name = textIn (deviceName);

    // makeMessage() comes last: the bytes are looked at only when there is a device list and a
    // name to send to.
    if (devices == nullptr || name.isEmpty() || ! ExtensionMidi::makeMessage (data, length, message))
        return;

    // Stamped in milliseconds here, whereas injectInto() uses seconds.
    message.setTimeStamp (juce::Time::getMillisecondCounterHiRes());
    devices->sendNow (name, message);
}

constexpr int maxInjectionDepth = 4;

void injectInto (const juce::String& deviceName, const unsigned char* data, int length)
{
    juce::MidiMessage message;
    auto* context = engine();
    // Injection is a feature of this device manager class; with any other kind the cast gives null
    // and nothing is injected.
    auto* devices = context != nullptr ? dynamic_cast<KVAudioDeviceManager*> (&context->getDeviceManager()) : nullptr;

    if (devices == nullptr || deviceName.isEmpty() || ! ExtensionMidi::makeMessage (data, length, message))
        return;

    // The whole input road, extensions included, as the input's own thread would. An
    // extension that injects again from its OnMidiIn would recurse without end: a few
    // levels are let through, no more.
    static thread_local int depth = 0;
    // With a limit of 4, nested calls at depths 0 to 3 pass and the fifth is dropped. The count is
    // kept per thread, so injections on one thread do not use up the levels of another.
    if (depth >= maxInjectionDepth)
        return;

    // From milliseconds to seconds, the unit JUCE's MIDI inputs stamp with: 5000 ms becomes 5.0.
    message.setTimeStamp (juce::Time::getMillisecondCounterHiRes() * 0.001);
    // Raised only around the injection itself, after every early return, so that each increase is
    // matched by the decrease below.
    ++depth;
    devices->injectMidiMessage (deviceName, message, false);
    --depth;
}

void KV_InjectMidiMessageToMidiInputDevice (Handle, const char* deviceName, const unsigned char* data, int length)
{
    injectInto (textIn (deviceName), data, length);
}
void KV_InjectMidiMessageToMidiInputAlias (Handle, const char* aliasName, const unsigned char* data, int length)
{
    juce::String device;
    auto* services = KVScriptSystemServices::getInstance();
    // An alias that resolves to no device injects nothing.
    if (services != nullptr && services->findMidiInputDeviceForAlias (textIn (aliasName), device))
        injectInto (device, data, length);
}

//==============================================================================
// The script engine's stack. An error is never thrown through the extension's frames:
// it is held and raised when the extension's function has returned.
template <typename Result, typename Function>
Result onStack (void* engine, Result failure, Function&& function)
{
    // A null engine answers the failure value without reporting an error, as there is no script
    // run to report it to.
    if (engine == nullptr)
        return failure;

    try
    {
        // The void pointer is taken on its word, as a static_cast cannot check it: callers must
        // pass the RuntimeEngine pointer and nothing else.
        return function (*static_cast<RuntimeEngine*> (engine));
    }
    catch (const std::exception& e)
    {
        ExternalAPI::reportScriptError (e.what());
    }
    catch (...)
    {
        ExternalAPI::reportScriptError ("An extension's script function failed");
    }

    return failure;
}

int    KV_VM_PopInteger (void* e)                { return onStack (e, 0, [] (RuntimeEngine& vm) { return (int) vm.popInt(); }); }
// The pushes have no result of their own; their lambdas return a 0 that is thrown away, just so
// that onStack() can serve pushes and pops alike.
void   KV_VM_PushInteger (void* e, int v)        { onStack (e, 0, [v] (RuntimeEngine& vm) { vm.pushInt (v); return 0; }); }
double KV_VM_PopDouble (void* e)                 { return onStack (e, 0.0, [] (RuntimeEngine& vm) { return vm.popDouble(); }); }
void   KV_VM_PushDouble (void* e, double v)      { onStack (e, 0, [v] (RuntimeEngine& vm) { vm.pushDouble (v); return 0; }); }
int    KV_VM_PopString (void* e, char* buffer, int size)
{
    // The string leaves the stack before it is copied, so it is gone even when the buffer is too
    // small. Asking once for the length and again for the text would pop two values.
    return onStack (e, 0, [buffer, size] (RuntimeEngine& vm) { return textOut (vm.popString(), buffer, size); });
}
void   KV_VM_PushString (void* e, const char* text)  { onStack (e, 0, [text] (RuntimeEngine& vm) { vm.pushString (textIn (text)); return 0; }); }
// Booleans travel as integers, and just those above zero are true: 1 and 2 read true, 0 and -1
// false. KV_VM_PushBoolean writes exactly 1 or 0.
bool   KV_VM_PopBoolean (void* e)                { return onStack (e, false, [] (RuntimeEngine& vm) { return vm.popInt() > 0; }); }
void   KV_VM_PushBoolean (void* e, bool v)       { onStack (e, 0, [v] (RuntimeEngine& vm) { vm.pushInt (v ? 1 : 0); return 0; }); }

//==============================================================================
// Event subscriptions
bool KV_RegisterCallback (Handle h, const char* name)
{
    // Subscriptions belong to the library behind the handle, so an unknown handle can neither add
    // nor remove any.
    auto* library = caller (h);
    return library != nullptr && library->registerCallback (textIn (name));
}
bool KV_UnregisterCallback (Handle h, const char* name)
{
    auto* library = caller (h);
    return library != nullptr && library->unregisterCallback (textIn (name));
}
bool KV_ListenForWidget (Handle h, const char* widgetHandle, bool listen)
{
    auto* library = caller (h);
    // The library test comes first for a second reason: caller() finds a library only through an
    // existing manager, so manager() is used after it without a test of its own. The three
    // functions below do the same.
    return library != nullptr && manager()->listenForWidget (*library, textIn (widgetHandle), listen);
}
bool KV_ListeningForWidget (Handle h, const char* widgetHandle)
{
    auto* library = caller (h);
    return library != nullptr && manager()->isListeningForWidget (*library, textIn (widgetHandle));
}
bool KV_ListenForMidi (Handle h, const char* deviceName, bool listen)
{
    auto* library = caller (h);
    return library != nullptr && manager()->listenForMidi (*library, textIn (deviceName), listen);
}
bool KV_ListeningForMidi (Handle h, const char* deviceName)
{
    auto* library = caller (h);
    return library != nullptr && manager()->isListeningForMidi (*library, textIn (deviceName));
}
} // namespace

// Each entry is checked against the pointer type the interface header declares for it,
// so that the header an extension is written against says what the host really calls.
namespace
{
// Declared is named by the caller and Function is deduced, so a differing parameter or return type
// stops the build instead of corrupting a call at run time.
template <typename Declared, typename Function>
void* checkedEntry (Function* function)
{
    static_assert (std::is_same_v<Function*, Declared>, "a host function differs from its declaration in KVExtensionInterface.h");
    // The address is stored without its type; the extension must cast it back to the declared
    // pointer type before calling.
    return reinterpret_cast<void*> (function);
}
} // namespace

// Makes the table's name and the declared type from one word: KV_Tap gives the string "KV_Tap" and
// the type KV_TapFunction. An entry therefore compiles only if the interface header declares a
// type of that name.
#define KV_ENTRY(name) { #name, checkedEntry<name##Function> (&name) }

// Must run before lookup() can answer anything. A new host function becomes reachable to
// extensions only when it is entered in this list, besides being declared in the interface header.
void HostFunctionTable::build()
{
    const std::pair<const char*, void*> entries[] =
    {
        KV_ENTRY (KV_GetPathToMe), KV_ENTRY (KV_ShowTuner), KV_ENTRY (KV_TunerShowing), KV_ENTRY (KV_SetPlayheadState),
        KV_ENTRY (KV_GetPlayheadState), KV_ENTRY (KV_EnableMetronome), KV_ENTRY (KV_MetronomeEnabled),
        KV_ENTRY (KV_SwitchToSetlistView), KV_ENTRY (KV_SwitchToWiringView), KV_ENTRY (KV_SwitchToPanelView),
        KV_ENTRY (KV_GetPluginList), KV_ENTRY (KV_PluginExists), KV_ENTRY (KV_SetPluginParameter),
        KV_ENTRY (KV_GetPluginParameter), KV_ENTRY (KV_GetPluginParameterCount), KV_ENTRY (KV_GetPluginParameterName),
        KV_ENTRY (KV_GetPluginParameterText), KV_ENTRY (KV_GetPluginCaption), KV_ENTRY (KV_GetPluginName),
        KV_ENTRY (KV_GetWidgetList), KV_ENTRY (KV_MapWidgetToPluginParameter), KV_ENTRY (KV_ListenForWidget),
        KV_ENTRY (KV_ListeningForWidget), KV_ENTRY (KV_WidgetExists), KV_ENTRY (KV_GetWidgetValue),
        KV_ENTRY (KV_GetWidgetTextValue), KV_ENTRY (KV_SetWidgetValue), KV_ENTRY (KV_GetWidgetCaption),
        KV_ENTRY (KV_SetWidgetCaption), KV_ENTRY (KV_RGBAToColor), KV_ENTRY (KV_ColorToRGBA),
        KV_ENTRY (KV_SetWidgetFillColor), KV_ENTRY (KV_SetWidgetOutlineColor), KV_ENTRY (KV_SetWidgetOutlineThickness),
        KV_ENTRY (KV_SetWidgetOutlineRoundness), KV_ENTRY (KV_GetWidgetFillColor), KV_ENTRY (KV_GetWidgetOutlineColor),
        KV_ENTRY (KV_GetWidgetOutlineThickness), KV_ENTRY (KV_GetWidgetOutlineRoundness),
        KV_ENTRY (KV_SetWidgetHideOnPresentation), KV_ENTRY (KV_GetWidgetHideState), KV_ENTRY (KV_SetWidgetBounds),
        KV_ENTRY (KV_GetWidgetBounds), KV_ENTRY (KV_SetBPM), KV_ENTRY (KV_GetBPM), KV_ENTRY (KV_ListenForMidi),
        KV_ENTRY (KV_ListeningForMidi), KV_ENTRY (KV_RegisterCallback), KV_ENTRY (KV_UnregisterCallback),
        KV_ENTRY (KV_TextToHexString), KV_ENTRY (KV_Panic), KV_ENTRY (KV_GetMidiInDeviceCount),
        KV_ENTRY (KV_GetMidiInDeviceName), KV_ENTRY (KV_GetMidiOutDeviceCount), KV_ENTRY (KV_GetMidiOutDeviceName),
        KV_ENTRY (KV_SendMidiMessageToMidiOutDevice), KV_ENTRY (KV_InjectMidiMessageToMidiInputDevice),
        KV_ENTRY (KV_InjectMidiMessageToMidiInputAlias), KV_ENTRY (KV_GetSongCount), KV_ENTRY (KV_GetSongName),
        KV_ENTRY (KV_GetArtistName), KV_ENTRY (KV_GetChordProFilenameForSong), KV_ENTRY (KV_GetCurrentSongIndex),
        KV_ENTRY (KV_GetSetlistCount), KV_ENTRY (KV_GetSetlistName), KV_ENTRY (KV_GetCurrentSetlistIndex),
        KV_ENTRY (KV_SwitchToSetlist), KV_ENTRY (KV_GetSongpartCount), KV_ENTRY (KV_GetSongpartName),
        KV_ENTRY (KV_GetVariationNameForSongPart), KV_ENTRY (KV_GetCurrentSongpartIndex), KV_ENTRY (KV_InSetlistMode),
        KV_ENTRY (KV_SwitchToSong), KV_ENTRY (KV_SwitchToSongPart), KV_ENTRY (KV_ConsoleLog), KV_ENTRY (KV_ScriptLog),
        KV_ENTRY (KV_GetRackspaceCount), KV_ENTRY (KV_GetRackspaceName), KV_ENTRY (KV_GetCurrentRackspaceIndex),
        KV_ENTRY (KV_GetCurrentVariationIndex), KV_ENTRY (KV_GetVariationCount), KV_ENTRY (KV_GetVariationName),
        KV_ENTRY (KV_SwitchToRackspace), KV_ENTRY (KV_SwitchToRackspaceName), KV_ENTRY (KV_GetInstanceName),
        KV_ENTRY (KV_GetCurrentTimeSignature), KV_ENTRY (KV_GetRackspaceUuid), KV_ENTRY (KV_GetSongUuid),
        KV_ENTRY (KV_SaveGigUnconditionally), KV_ENTRY (KV_LoadGigByIndex), KV_ENTRY (KV_Tap), KV_ENTRY (KV_Next),
        KV_ENTRY (KV_Previous), KV_ENTRY (KV_ResetWidgetToDefault), KV_ENTRY (KV_VM_PopInteger),
        KV_ENTRY (KV_VM_PushInteger), KV_ENTRY (KV_VM_PopDouble), KV_ENTRY (KV_VM_PushDouble),
        KV_ENTRY (KV_VM_PopString), KV_ENTRY (KV_VM_PushString), KV_ENTRY (KV_VM_PopBoolean), KV_ENTRY (KV_VM_PushBoolean)
    };

    // Taken once the list is complete and held over the whole loop, so a lookup on another thread
    // sees either none of this run's entries or all of them.
    const std::lock_guard<std::mutex> lock (tableLock());
    // Assigning over existing names lets build() run again without duplicates or errors.
    for (auto& [name, address] : entries)
        table().insert_or_assign (juce::String (name), address);
}

#undef KV_ENTRY

// The first argument is ignored: every extension is served from the same table. Names must match
// exactly, case included; an unknown or null name gives null, which an extension has to test
// before calling.
void* HostFunctionTable::lookup (void*, const char* name)
{
    if (name == nullptr)
        return nullptr;

    // Converted before the lock is taken, which keeps the locked part down to the search itself.
    const auto key = ExtensionText::fromExtension (name);
    const std::lock_guard<std::mutex> lock (tableLock());
    auto it = table().find (key);
    return it != table().end() ? it->second : nullptr;
}

// Hands out a copy, so the caller can walk the names without the lock. They come in the map's
// sorted order, not in the order of build().
juce::StringArray HostFunctionTable::getNames()
{
    juce::StringArray names;
    const std::lock_guard<std::mutex> lock (tableLock());
    for (auto& entry : table())
        names.add (entry.first);
    return names;
}

// Works from the context it is given and so does not depend on the ExternalAPI instance. An empty
// string means that there is no collection or no current setlist.
juce::String HostFunctionTable::getCurrentSetlistName (EngineContext& context)
{
    if (auto* setlists = dynamic_cast<SetlistCollection*> (context.findSetlists()))
        if (auto* setlist = setlists->getCurrentSetlist())
            return setlist->getName();
    return {};
}

// Also feeds the MIDI device functions above, which turn the empty list of another kind of device
// manager into a count of 0.
juce::StringArray HostFunctionTable::getMidiDeviceNames (EngineContext& context, bool inputs)
{
    if (auto* kv = dynamic_cast<KVAudioDeviceManager*> (&context.getDeviceManager()))
        return inputs ? kv->getMidiInputDeviceNames() : kv->getMidiOutputDeviceNames();
    return {};
}
