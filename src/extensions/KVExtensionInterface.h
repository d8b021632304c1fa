#ifndef KV_EXTENSION_INTERFACE_H
#define KV_EXTENSION_INTERFACE_H

/*
    The plain C interface between Korvane and a native extension library.

    An extension is a shared library (".so" on Linux) placed directly in the extensions
    folder. Korvane finds its exports by these exact names and calls them with the
    standard C calling convention:

      required   KVQueryLibrary, GetKVSDKVersion, KVRegister
      optional   the event hooks below (called only after KV_RegisterCallback names
                 them), GetPanelCount / GetPanelName / GetPanelXML, GetMenuCount /
                 GetMenuName / InvokeMenu, RequestKVScriptFunctionSignatureList

    KVRegister receives the host-function lookup and the extension's handle; the
    extension asks the lookup for each host function ("KV_ConsoleLog" ...) by name and
    passes the handle back as the first argument of every host function except the
    KV_VM_ family, whose first argument is the script engine.

    Text handed to an extension is NUL-terminated UTF-8 owned by the host and valid
    only during the call. Text an extension hands in is read byte by byte, each byte one
    character. Host functions that return text copy it into the caller's buffer as
    snprintf ("%s") does and return the whole text's length in bytes.
*/

#ifndef __cplusplus
#include <stdbool.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

#define KV_EXTENSION_INTERFACE_VERSION 46

typedef void* KVExtensionHandle;
typedef void* KVScriptEngine;

typedef void* (*KVHostFunctionLookup) (KVExtensionHandle handle, const char* name);

/* Required exports. */
typedef void (*KVQueryLibraryFunction) (char* buffer, int bufferSize);
typedef int  (*KVGetSDKVersionFunction) (void);
typedef void (*KVRegisterFunction) (KVHostFunctionLookup lookup, KVExtensionHandle handle);

/* Event hooks. */
typedef void (*KVOnStatusChanged) (int status);
typedef bool (*KVOnMidiIn) (const char* inputName, const unsigned char* data, int length); /* true: consumed */
typedef void (*KVOnMidiDeviceListChanged) (const char** inputNames, int inputCount, const char** outputNames, int outputCount);
typedef void (*KVOnBool) (bool value);         /* OnEditStateChanged, OnTunerModeChanged */
typedef void (*KVOnInt) (int value);           /* OnModeChanged */
typedef void (*KVOnVoid) (void);               /* OnSwitchToPanelView, OnSwitchToWiringView, OnRackspaceActivated, OnOpen, OnClose */
typedef void (*KVOnDouble) (double value);     /* OnTempoChanged, OnGlobalPlayStateChanged */
typedef void (*KVOnWidgetState) (const char* widgetHandle, int state);
typedef void (*KVOnWidgetValue) (const char* widgetHandle, double value);
typedef void (*KVOnWidgetCaption) (const char* widgetHandle, const char* caption);
typedef void (*KVOnSetlistChanged) (const char* setlistName);
typedef void (*KVOnIndexChanged) (int oldIndex, int newIndex); /* OnSongChanged, OnSongPartChanged, OnVariationChanged */

/* Panels and menus. */
typedef int  (*KVGetCount) (void);
typedef void (*KVGetName) (int index, char* buffer, int bufferSize);
typedef int  (*KVGetPanelXML) (int index, char* buffer, int bufferSize);
typedef void (*KVInvokeMenu) (int index);

/* Script functions. */
typedef struct KVExtensionFunctionSignature
{
    const char* name;
    const char* parameters;
    const char* returns;
    const char* description;
    void (*implementation) (KVScriptEngine engine);
} KVExtensionFunctionSignature;

typedef int (*KVRequestScriptFunctions) (int scriptOwnerKind, KVExtensionFunctionSignature** list);

/*
    The host functions, one pointer type each, named after the function with
    "Function" added: ask the lookup for "KV_GetBPM" and cast the answer to
    KV_GetBPMFunction. Every function but the KV_VM_ family takes the extension's
    handle first. The host checks each of its functions against these types when it
    is built.
*/
/* Application, transport and views. */
typedef int (*KV_GetPathToMeFunction) (KVExtensionHandle handle, char* buffer, int size);
typedef void (*KV_ShowTunerFunction) (KVExtensionHandle handle, bool show);
typedef bool (*KV_TunerShowingFunction) (KVExtensionHandle handle);
typedef void (*KV_SetPlayheadStateFunction) (KVExtensionHandle handle, bool play);
typedef bool (*KV_GetPlayheadStateFunction) (KVExtensionHandle handle);
typedef void (*KV_EnableMetronomeFunction) (KVExtensionHandle handle, bool on);
typedef bool (*KV_MetronomeEnabledFunction) (KVExtensionHandle handle);
typedef void (*KV_SwitchToSetlistViewFunction) (KVExtensionHandle handle);
typedef void (*KV_SwitchToWiringViewFunction) (KVExtensionHandle handle);
typedef void (*KV_SwitchToPanelViewFunction) (KVExtensionHandle handle);
typedef void (*KV_SetBPMFunction) (KVExtensionHandle handle, double bpm);
typedef double (*KV_GetBPMFunction) (KVExtensionHandle handle);
typedef void (*KV_PanicFunction) (KVExtensionHandle handle);
typedef void (*KV_ConsoleLogFunction) (KVExtensionHandle handle, const char* text);
typedef void (*KV_ScriptLogFunction) (KVExtensionHandle handle, const char* text, bool show);
typedef int (*KV_GetInstanceNameFunction) (KVExtensionHandle handle, char* buffer, int size);
typedef void (*KV_GetCurrentTimeSignatureFunction) (KVExtensionHandle handle, int* numerator, int* denominator);
typedef bool (*KV_SaveGigUnconditionallyFunction) (KVExtensionHandle handle, bool option);
typedef bool (*KV_LoadGigByIndexFunction) (KVExtensionHandle handle, int index);
typedef void (*KV_TapFunction) (KVExtensionHandle handle);

/* Plug-in blocks. */
typedef int (*KV_GetPluginListFunction) (KVExtensionHandle handle, char* buffer, int size, bool useGlobalRackspace);
typedef bool (*KV_PluginExistsFunction) (KVExtensionHandle handle, const char* pluginHandle, bool useGlobalRackspace);
typedef void (*KV_SetPluginParameterFunction) (KVExtensionHandle handle, const char* pluginHandle, int index, double value, bool useGlobalRackspace);
typedef double (*KV_GetPluginParameterFunction) (KVExtensionHandle handle, const char* pluginHandle, int index, bool useGlobalRackspace);
typedef int (*KV_GetPluginParameterCountFunction) (KVExtensionHandle handle, const char* pluginHandle, bool useGlobalRackspace);
typedef int (*KV_GetPluginParameterNameFunction) (KVExtensionHandle handle, const char* pluginHandle, int index, char* buffer, int size, bool useGlobalRackspace);
typedef int (*KV_GetPluginParameterTextFunction) (KVExtensionHandle handle, const char* pluginHandle, int index, char* buffer, int size, bool useGlobalRackspace);
typedef int (*KV_GetPluginCaptionFunction) (KVExtensionHandle handle, const char* pluginHandle, char* buffer, int size, bool useGlobalRackspace);
typedef int (*KV_GetPluginNameFunction) (KVExtensionHandle handle, const char* pluginHandle, char* buffer, int size, bool useGlobalRackspace);
typedef void (*KV_MapWidgetToPluginParameterFunction) (KVExtensionHandle handle, const char* widgetHandle, const char* pluginHandle, int index, bool useGlobalRackspace);

/* Widgets. */
typedef int (*KV_GetWidgetListFunction) (KVExtensionHandle handle, char* buffer, int size, bool useGlobalRackspace);
typedef bool (*KV_WidgetExistsFunction) (KVExtensionHandle handle, const char* widgetHandle);
typedef double (*KV_GetWidgetValueFunction) (KVExtensionHandle handle, const char* widgetHandle);
typedef int (*KV_GetWidgetTextValueFunction) (KVExtensionHandle handle, const char* widgetHandle, char* buffer, int size);
typedef bool (*KV_SetWidgetValueFunction) (KVExtensionHandle handle, const char* widgetHandle, double value);
typedef int (*KV_GetWidgetCaptionFunction) (KVExtensionHandle handle, const char* widgetHandle, char* buffer, int size);
typedef bool (*KV_SetWidgetCaptionFunction) (KVExtensionHandle handle, const char* widgetHandle, const char* caption);
typedef int (*KV_RGBAToColorFunction) (KVExtensionHandle handle, double red, double green, double blue, double alpha);
typedef void (*KV_ColorToRGBAFunction) (KVExtensionHandle handle, int colour, double* red, double* green, double* blue, double* alpha);
typedef void (*KV_SetWidgetFillColorFunction) (KVExtensionHandle handle, const char* widgetHandle, int colour);
typedef void (*KV_SetWidgetOutlineColorFunction) (KVExtensionHandle handle, const char* widgetHandle, int colour);
typedef void (*KV_SetWidgetOutlineThicknessFunction) (KVExtensionHandle handle, const char* widgetHandle, int thickness);
typedef void (*KV_SetWidgetOutlineRoundnessFunction) (KVExtensionHandle handle, const char* widgetHandle, int roundness);
typedef int (*KV_GetWidgetFillColorFunction) (KVExtensionHandle handle, const char* widgetHandle);
typedef int (*KV_GetWidgetOutlineColorFunction) (KVExtensionHandle handle, const char* widgetHandle);
typedef int (*KV_GetWidgetOutlineThicknessFunction) (KVExtensionHandle handle, const char* widgetHandle);
typedef int (*KV_GetWidgetOutlineRoundnessFunction) (KVExtensionHandle handle, const char* widgetHandle);
typedef void (*KV_SetWidgetHideOnPresentationFunction) (KVExtensionHandle handle, const char* widgetHandle, bool hide);
typedef bool (*KV_GetWidgetHideStateFunction) (KVExtensionHandle handle, const char* widgetHandle);
typedef void (*KV_SetWidgetBoundsFunction) (KVExtensionHandle handle, const char* widgetHandle, int x, int y, int width, int height);
typedef void (*KV_GetWidgetBoundsFunction) (KVExtensionHandle handle, const char* widgetHandle, int* x, int* y, int* width, int* height);
typedef bool (*KV_ResetWidgetToDefaultFunction) (KVExtensionHandle handle, const char* widgetHandle, double value);

/* Rackspaces and variations. */
typedef int (*KV_GetRackspaceCountFunction) (KVExtensionHandle handle);
typedef int (*KV_GetRackspaceNameFunction) (KVExtensionHandle handle, int index, char* buffer, int size);
typedef int (*KV_GetCurrentRackspaceIndexFunction) (KVExtensionHandle handle);
typedef int (*KV_GetCurrentVariationIndexFunction) (KVExtensionHandle handle);
typedef int (*KV_GetVariationCountFunction) (KVExtensionHandle handle, int index);
typedef int (*KV_GetVariationNameFunction) (KVExtensionHandle handle, int index, int variation, char* buffer, int size);
typedef bool (*KV_SwitchToRackspaceFunction) (KVExtensionHandle handle, int index, int variation);
typedef bool (*KV_SwitchToRackspaceNameFunction) (KVExtensionHandle handle, const char* rackspaceName, const char* variationName);
typedef int (*KV_GetRackspaceUuidFunction) (KVExtensionHandle handle, int index, char* buffer, int size);
typedef void (*KV_NextFunction) (KVExtensionHandle handle);
typedef void (*KV_PreviousFunction) (KVExtensionHandle handle);

/* Setlists, songs and song parts. */
typedef int (*KV_GetSongCountFunction) (KVExtensionHandle handle);
typedef int (*KV_GetSongNameFunction) (KVExtensionHandle handle, int song, char* buffer, int size);
typedef int (*KV_GetArtistNameFunction) (KVExtensionHandle handle, int song, char* buffer, int size);
typedef int (*KV_GetChordProFilenameForSongFunction) (KVExtensionHandle handle, int song, char* buffer, int size);
typedef int (*KV_GetCurrentSongIndexFunction) (KVExtensionHandle handle);
typedef int (*KV_GetSetlistCountFunction) (KVExtensionHandle handle);
typedef int (*KV_GetSetlistNameFunction) (KVExtensionHandle handle, int index, char* buffer, int size);
typedef int (*KV_GetCurrentSetlistIndexFunction) (KVExtensionHandle handle);
typedef bool (*KV_SwitchToSetlistFunction) (KVExtensionHandle handle, int index);
typedef int (*KV_GetSongpartCountFunction) (KVExtensionHandle handle, int song);
typedef int (*KV_GetSongpartNameFunction) (KVExtensionHandle handle, int song, int part, char* buffer, int size);
typedef int (*KV_GetVariationNameForSongPartFunction) (KVExtensionHandle handle, int song, int part, char* buffer, int size);
typedef int (*KV_GetCurrentSongpartIndexFunction) (KVExtensionHandle handle);
typedef bool (*KV_InSetlistModeFunction) (KVExtensionHandle handle);
typedef bool (*KV_SwitchToSongFunction) (KVExtensionHandle handle, int song, int part);
typedef bool (*KV_SwitchToSongPartFunction) (KVExtensionHandle handle, int part);
typedef int (*KV_GetSongUuidFunction) (KVExtensionHandle handle, int song, char* buffer, int size);

/* MIDI. */
typedef int (*KV_TextToHexStringFunction) (KVExtensionHandle handle, const char* text, char* buffer, int size);
typedef int (*KV_GetMidiInDeviceCountFunction) (KVExtensionHandle handle);
typedef int (*KV_GetMidiInDeviceNameFunction) (KVExtensionHandle handle, int index, char* buffer, int size);
typedef int (*KV_GetMidiOutDeviceCountFunction) (KVExtensionHandle handle);
typedef int (*KV_GetMidiOutDeviceNameFunction) (KVExtensionHandle handle, int index, char* buffer, int size);
typedef void (*KV_SendMidiMessageToMidiOutDeviceFunction) (KVExtensionHandle handle, const char* deviceName, const unsigned char* data, int length);
typedef void (*KV_InjectMidiMessageToMidiInputDeviceFunction) (KVExtensionHandle handle, const char* deviceName, const unsigned char* data, int length);
typedef void (*KV_InjectMidiMessageToMidiInputAliasFunction) (KVExtensionHandle handle, const char* aliasName, const unsigned char* data, int length);

/* The script engine's stack (the first argument is the engine a script function was called with, not the handle). */
typedef int (*KV_VM_PopIntegerFunction) (KVScriptEngine engine);
typedef void (*KV_VM_PushIntegerFunction) (KVScriptEngine engine, int value);
typedef double (*KV_VM_PopDoubleFunction) (KVScriptEngine engine);
typedef void (*KV_VM_PushDoubleFunction) (KVScriptEngine engine, double value);
typedef int (*KV_VM_PopStringFunction) (KVScriptEngine engine, char* buffer, int size);
typedef void (*KV_VM_PushStringFunction) (KVScriptEngine engine, const char* text);
typedef bool (*KV_VM_PopBooleanFunction) (KVScriptEngine engine);
typedef void (*KV_VM_PushBooleanFunction) (KVScriptEngine engine, bool value);

/* Event subscriptions. */
typedef bool (*KV_ListenForWidgetFunction) (KVExtensionHandle handle, const char* widgetHandle, bool listen);
typedef bool (*KV_ListeningForWidgetFunction) (KVExtensionHandle handle, const char* widgetHandle);
typedef bool (*KV_ListenForMidiFunction) (KVExtensionHandle handle, const char* deviceName, bool listen);
typedef bool (*KV_ListeningForMidiFunction) (KVExtensionHandle handle, const char* deviceName);
typedef bool (*KV_RegisterCallbackFunction) (KVExtensionHandle handle, const char* name);
typedef bool (*KV_UnregisterCallbackFunction) (KVExtensionHandle handle, const char* name);

#ifdef __cplusplus
}
#endif

#endif
