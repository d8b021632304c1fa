/*
 * Gives each notification a single spelling as a compile-time constant, so a mistyped name fails
 * to compile, whereas a mistyped literal would compile and simply match nothing. The constants
 * have internal linkage, so each source file that includes this header gets its own set of
 * pointers. Compare notifications by their text, not by address.
 */
#pragma once

/**
    The names of the notifications sent through the Globals action broadcaster and
    delivered by the notification buses (KorvaneNotificationSystem). Send and
    subscribe with these constants, never with the text itself.
*/
namespace NotificationNames
{
// Each constant is its text in camel case without the "MSG_" prefix, a capital standing for an
// underscore. Keep to this when adding one, and give it a text no other constant has, or receivers
// could not tell the two apart.
constexpr const char* aboutToStart = "MSG_ABOUT_TO_START";
constexpr const char* audioDeviceConnectionChanged = "MSG_AUDIO_DEVICE_CONNECTION_CHANGED";
constexpr const char* channelMutingChanged = "MSG_CHANNEL_MUTING_CHANGED";
constexpr const char* gigNameChanged = "MSG_GIG_NAME_CHANGED";
constexpr const char* globalMidiCallbackChanged = "MSG_GLOBAL_MIDI_CALLBACK_CHANGED";
constexpr const char* globalTransposeChanged = "MSG_GLOBAL_TRANSPOSE_CHANGED";
constexpr const char* hideGlobalRackSpace = "MSG_HIDE_GLOBAL_RACK_SPACE";
constexpr const char* internalPluginParamNameChanged = "MSG_INTERNAL_PLUGIN_PARAM_NAME_CHANGED";
constexpr const char* masterTrimChanged = "MSG_MASTER_TRIM_CHANGED";
constexpr const char* metronomeChanged = "MSG_METRONOME_CHANGED";
constexpr const char* midiDeviceListChanged = "MSG_MIDI_DEVICE_LIST_CHANGED";
constexpr const char* performSystemStartup = "MSG_PERFORM_SYSTEM_STARTUP";
constexpr const char* playheadStateChanged = "MSG_PLAYHEAD_STATE_CHANGED";
constexpr const char* pluginBlockCaptionChanged = "MSG_PLUGIN_BLOCK_CAPTION_CHANGED";
constexpr const char* pluginBypassChanged = "MSG_PLUGIN_BYPASS_CHANGED";
constexpr const char* pluginEditorOpenedOrClosed = "MSG_PLUGIN_EDITOR_OPENED_OR_CLOSED";
constexpr const char* pluginParameterTouched = "MSG_PLUGIN_PARAMETER_TOUCHED";
constexpr const char* pluginScanFinished = "MSG_PLUGIN_SCAN_FINISHED";
constexpr const char* presetChanged = "MSG_PRESET_CHANGED";
constexpr const char* programOrBankReceived = "MSG_PROGRAM_OR_BANK_RECEIVED";
// The texts here are spelt both "RACK_SPACE" and "RACKSPACE", and the constants follow their own
// text: rackSpaceSwitched but rackspaceLoadStateChanged. Changing one spelling to match the other
// changes the text that is sent.
constexpr const char* rackSpaceAboutToChange = "MSG_RACK_SPACE_ABOUT_TO_CHANGE";
constexpr const char* rackspaceLoadStateChanged = "MSG_RACKSPACE_LOAD_STATE_CHANGED";
constexpr const char* rackSpaceModified = "MSG_RACK_SPACE_MODIFIED";
constexpr const char* rackSpaceSwitched = "MSG_RACK_SPACE_SWITCHED";
constexpr const char* rebuildSongPartPanels = "MSG_REBUILD_SONG_PART_PANELS";
constexpr const char* rec = "MSG_REC";
constexpr const char* saveRequest = "MSG_SAVE_REQUEST";
constexpr const char* scriptEditorFontChanged = "MSG_SCRIPT_EDITOR_FONT_CHANGED";
constexpr const char* scrollSetlistDown = "MSG_SCROLL_SETLIST_DOWN";
constexpr const char* setlistChanged = "MSG_SETLIST_CHANGED";
constexpr const char* showGlobalRackSpace = "MSG_SHOW_GLOBAL_RACK_SPACE";
// The song notifications have separate texts, and none contains another, so a receiver matching
// one of them does not thereby match the rest.
constexpr const char* songChanged = "MSG_SONG_CHANGED";
constexpr const char* songOrPartSwitched = "MSG_SONG_OR_PART_SWITCHED";
constexpr const char* songPartChanged = "MSG_SONG_PART_CHANGED";
constexpr const char* switchToRackspaceView = "MSG_SWITCH_TO_RACKSPACE_VIEW";
constexpr const char* switchToSetlistView = "MSG_SWITCH_TO_SETLIST_VIEW";
constexpr const char* timePropertiesChanged = "MSG_TIME_PROPERTIES_CHANGED";
constexpr const char* toggleTunerView = "MSG_TOGGLE_TUNER_VIEW";
// The wanted state is part of the name, as the fixed text carries no argument. Sending the same
// one twice leaves the mode as the first left it.
constexpr const char* tunerViewOn = "MSG_TUNER_VIEW_ON";     // tuner mode on, if it is not
constexpr const char* tunerViewOff = "MSG_TUNER_VIEW_OFF";   // tuner mode off, if it is on
constexpr const char* undoUnsupported = "MSG_UNDO_UNSUPPORTED";
constexpr const char* updateConnectionsView = "MSG_UPDATE_CONNECTIONS_VIEW";
constexpr const char* variationSwitched = "MSG_VARIATION_SWITCHED";
constexpr const char* widgetPropertiesChanged = "MSG_WIDGET_PROPERTIES_CHANGED";
} // namespace NotificationNames
