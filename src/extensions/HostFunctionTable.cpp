#include "extensions/HostFunctionTable.h"

#include "base/StatusMessages.h"
#include "engine/EngineContext.h"
#include "engine/GigManager.h"
#include "engine/RackSpace.h"
#include "extensions/ExternalAPI.h"
#include "extensions/ExtensionText.h"
#include "mididevice/KVAudioDeviceManager.h"
#include "script/vm/RuntimeEngine.h"
#include "setlist/Setlist.h"
#include "setlist/SetlistCollection.h"

#include <map>
#include <mutex>

namespace
{
using Handle = void*;

std::map<juce::String, void*>& table()
{
    static std::map<juce::String, void*> functions;
    return functions;
}

std::mutex& tableLock()
{
    static std::mutex lock;
    return lock;
}

ExternalAPI* manager()                         { return ExternalAPI::getInstanceIfExists(); }
EngineContext* engine()                        { auto* api = manager(); return api != nullptr ? &api->getContext() : nullptr; }
juce::String textIn (const char* text)         { return ExtensionText::fromExtension (text); }
int textOut (const juce::String& text, char* buffer, int size)   { return ExtensionText::copyOut (text, buffer, size); }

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
// Application, transport and views
int  KV_GetPathToMe (Handle h, char* buffer, int size)
{
    auto* library = caller (h);
    return library != nullptr ? textOut (library->getLibraryFolder(), buffer, size) : 0;
}
int  KV_GetInstanceName (Handle, char*, int)                 { return 0; }
void KV_ShowTuner (Handle, bool)                             {}
bool KV_TunerShowing (Handle)                                { return false; }
void KV_SetPlayheadState (Handle, bool)                      {}
bool KV_GetPlayheadState (Handle)                            { return false; }
void KV_EnableMetronome (Handle, bool)                       {}
bool KV_MetronomeEnabled (Handle)                            { return false; }
void KV_SwitchToSetlistView (Handle)                         {}
void KV_SwitchToWiringView (Handle)                          {}
void KV_SwitchToPanelView (Handle)                           {}
void KV_SetBPM (Handle, double)                              {}
double KV_GetBPM (Handle)
{
    auto* g = gig();
    return g != nullptr ? (double) (float) g->getCurrentTempo() : 0.0;
}
void KV_GetCurrentTimeSignature (Handle, int*, int*)         {}
void KV_Tap (Handle)                                         {}
void KV_Panic (Handle)                                       {}
bool KV_SaveGigUnconditionally (Handle, bool)                { return false; }
bool KV_LoadGigByIndex (Handle, int)                         { return false; }
void KV_ConsoleLog (Handle, const char* text)                { postScriptLogLine (textIn (text), false); }
void KV_ScriptLog (Handle, const char* text, bool show)      { postScriptLogLine (textIn (text), show); }

// Plug-ins
int    KV_GetPluginList (Handle, char*, int, bool)                          { return 0; }
bool   KV_PluginExists (Handle, const char*, bool)                          { return false; }
void   KV_SetPluginParameter (Handle, const char*, int, double, bool)       {}
double KV_GetPluginParameter (Handle, const char*, int, bool)               { return 0.0; }
int    KV_GetPluginParameterCount (Handle, const char*, bool)               { return 0; }
int    KV_GetPluginParameterName (Handle, const char*, int, char*, int, bool) { return 0; }
int    KV_GetPluginParameterText (Handle, const char*, int, char*, int, bool) { return 0; }
int    KV_GetPluginCaption (Handle, const char*, char*, int, bool)          { return 0; }
int    KV_GetPluginName (Handle, const char*, char*, int, bool)             { return 0; }
void   KV_MapWidgetToPluginParameter (Handle, const char*, const char*, int, bool) {}

// Widgets
int    KV_GetWidgetList (Handle, char*, int, bool)                          { return 0; }
bool   KV_WidgetExists (Handle, const char*)                                { return false; }
double KV_GetWidgetValue (Handle, const char*)                              { return 0.0; }
int    KV_GetWidgetTextValue (Handle, const char*, char*, int)              { return 0; }
bool   KV_SetWidgetValue (Handle, const char*, double)                      { return false; }
int    KV_GetWidgetCaption (Handle, const char*, char*, int)                { return 0; }
bool   KV_SetWidgetCaption (Handle, const char*, const char*)               { return false; }
int    KV_RGBAToColor (Handle, double, double, double, double)              { return 0; }
void   KV_ColorToRGBA (Handle, int, double*, double*, double*, double*)     {}
void   KV_SetWidgetFillColor (Handle, const char*, int)                     {}
void   KV_SetWidgetOutlineColor (Handle, const char*, int)                  {}
void   KV_SetWidgetOutlineThickness (Handle, const char*, int)              {}
void   KV_SetWidgetOutlineRoundness (Handle, const char*, int)              {}
int    KV_GetWidgetFillColor (Handle, const char*)                          { return 0; }
int    KV_GetWidgetOutlineColor (Handle, const char*)                       { return 0; }
int    KV_GetWidgetOutlineThickness (Handle, const char*)                   { return 0; }
int    KV_GetWidgetOutlineRoundness (Handle, const char*)                   { return 0; }
void   KV_SetWidgetHideOnPresentation (Handle, const char*, bool)           {}
bool   KV_GetWidgetHideState (Handle, const char*)                          { return false; }
void   KV_SetWidgetBounds (Handle, const char*, int, int, int, int)         {}
void   KV_GetWidgetBounds (Handle, const char*, int*, int*, int*, int*)     {}
bool   KV_ResetWidgetToDefault (Handle, const char*, double)                { return false; }

// Rackspaces and variations
int KV_GetRackspaceCount (Handle)
{
    auto* g = gig();
    return g != nullptr ? g->getNumRackspaces() : 0;
}
int KV_GetRackspaceName (Handle, int index, char* buffer, int size)
{
    auto* g = gig();
    auto* rackspace = g != nullptr && juce::isPositiveAndBelow (index, g->getNumRackspaces()) ? g->getRackspace (index) : nullptr;
    return rackspace != nullptr ? textOut (rackspace->getName(), buffer, size) : -1;
}
int KV_GetCurrentRackspaceIndex (Handle)
{
    auto* g = gig();
    return g != nullptr ? g->getCurrentRackspaceIndex() : -1;
}
int  KV_GetCurrentVariationIndex (Handle)                    { return -1; }
int  KV_GetVariationCount (Handle, int)                      { return -1; }
int  KV_GetVariationName (Handle, int, int, char*, int)      { return -1; }
bool KV_SwitchToRackspace (Handle, int, int)                 { return false; }
bool KV_SwitchToRackspaceName (Handle, const char*, const char*) { return false; }
int  KV_GetRackspaceUuid (Handle, int, char*, int)           { return -1; }
void KV_Next (Handle)                                        {}
void KV_Previous (Handle)                                    {}

// Setlists, songs and song parts
bool KV_InSetlistMode (Handle)
{
    auto* context = engine();
    return context != nullptr && context->isSetlistMode();
}
int  KV_GetSetlistCount (Handle)                             { return -1; }
int  KV_GetSetlistName (Handle, int, char*, int)             { return 0; }
int  KV_GetCurrentSetlistIndex (Handle)                      { return -1; }
bool KV_SwitchToSetlist (Handle, int)                        { return false; }
int  KV_GetSongCount (Handle)                                { return -1; }
int  KV_GetSongName (Handle, int, char*, int)                { return 0; }
int  KV_GetArtistName (Handle, int, char*, int)              { return 0; }
int  KV_GetChordProFilenameForSong (Handle, int, char*, int) { return 0; }
int  KV_GetSongUuid (Handle, int, char*, int)                { return 0; }
int  KV_GetCurrentSongIndex (Handle)                         { return -1; }
int  KV_GetSongpartCount (Handle, int)                       { return -1; }
int  KV_GetSongpartName (Handle, int, int, char*, int)       { return 0; }
int  KV_GetVariationNameForSongPart (Handle, int, int, char*, int) { return 0; }
int  KV_GetCurrentSongpartIndex (Handle)                     { return -1; }
bool KV_SwitchToSong (Handle, int, int)                      { return false; }
bool KV_SwitchToSongPart (Handle, int)                       { return false; }

// MIDI
int KV_TextToHexString (Handle, const char*, char*, int)     { return 0; }
int KV_GetMidiInDeviceCount (Handle)
{
    auto* context = engine();
    return context != nullptr ? HostFunctionTable::getMidiDeviceNames (*context, true).size() : 0;
}
int KV_GetMidiInDeviceName (Handle, int index, char* buffer, int size)
{
    auto* context = engine();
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
void KV_SendMidiMessageToMidiOutDevice (Handle, const char*, const unsigned char*, int)     {}
void KV_InjectMidiMessageToMidiInputDevice (Handle, const char*, const unsigned char*, int) {}
void KV_InjectMidiMessageToMidiInputAlias (Handle, const char*, const unsigned char*, int)  {}

//==============================================================================
// The script engine's stack. An error is never thrown through the extension's frames:
// it is held and raised when the extension's function has returned.
template <typename Result, typename Function>
Result onStack (void* engine, Result failure, Function&& function)
{
    if (engine == nullptr)
        return failure;

    try
    {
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
void   KV_VM_PushInteger (void* e, int v)        { onStack (e, 0, [v] (RuntimeEngine& vm) { vm.pushInt (v); return 0; }); }
double KV_VM_PopDouble (void* e)                 { return onStack (e, 0.0, [] (RuntimeEngine& vm) { return vm.popDouble(); }); }
void   KV_VM_PushDouble (void* e, double v)      { onStack (e, 0, [v] (RuntimeEngine& vm) { vm.pushDouble (v); return 0; }); }
int    KV_VM_PopString (void* e, char* buffer, int size)
{
    return onStack (e, 0, [buffer, size] (RuntimeEngine& vm) { return textOut (vm.popString(), buffer, size); });
}
void   KV_VM_PushString (void* e, const char* text)  { onStack (e, 0, [text] (RuntimeEngine& vm) { vm.pushString (textIn (text)); return 0; }); }
bool   KV_VM_PopBoolean (void* e)                { return onStack (e, false, [] (RuntimeEngine& vm) { return vm.popInt() > 0; }); }
void   KV_VM_PushBoolean (void* e, bool v)       { onStack (e, 0, [v] (RuntimeEngine& vm) { vm.pushInt (v ? 1 : 0); return 0; }); }

//==============================================================================
// Event subscriptions
bool KV_RegisterCallback (Handle h, const char* name)
{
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

#define KV_ENTRY(name) { #name, reinterpret_cast<void*> (&name) }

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

    const std::lock_guard<std::mutex> lock (tableLock());
    for (auto& [name, address] : entries)
        table().insert_or_assign (juce::String (name), address);
}

#undef KV_ENTRY

void* HostFunctionTable::lookup (void*, const char* name)
{
    if (name == nullptr)
        return nullptr;

    const auto key = ExtensionText::fromExtension (name);
    const std::lock_guard<std::mutex> lock (tableLock());
    auto it = table().find (key);
    return it != table().end() ? it->second : nullptr;
}

juce::StringArray HostFunctionTable::getNames()
{
    juce::StringArray names;
    const std::lock_guard<std::mutex> lock (tableLock());
    for (auto& entry : table())
        names.add (entry.first);
    return names;
}

juce::String HostFunctionTable::getCurrentSetlistName (EngineContext& context)
{
    if (auto* setlists = dynamic_cast<SetlistCollection*> (context.findSetlists()))
        if (auto* setlist = setlists->getCurrentSetlist())
            return setlist->getName();
    return {};
}

juce::StringArray HostFunctionTable::getMidiDeviceNames (EngineContext& context, bool inputs)
{
    if (auto* kv = dynamic_cast<KVAudioDeviceManager*> (&context.getDeviceManager()))
        return inputs ? kv->getMidiInputDeviceNames() : kv->getMidiOutputDeviceNames();
    return {};
}
