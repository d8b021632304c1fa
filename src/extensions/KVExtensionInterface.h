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

#ifdef __cplusplus
}
#endif

#endif
