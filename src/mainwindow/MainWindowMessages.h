#pragma once

/**
    The names of the notifications the main window sends or listens to on the
    "Globals" bus. Send and subscribe with these constants, never with the text.
*/
namespace MainWindowMessages
{
constexpr const char* performSystemStartup = "MSG_PERFORM_SYSTEM_STARTUP";
constexpr const char* pluginScanFinished = "MSG_PLUGIN_SCAN_FINISHED";
constexpr const char* gigNameChanged = "MSG_GIG_NAME_CHANGED";
constexpr const char* showGlobalRackSpace = "MSG_SHOW_GLOBAL_RACK_SPACE";
constexpr const char* hideGlobalRackSpace = "MSG_HIDE_GLOBAL_RACK_SPACE";
constexpr const char* undoUnsupported = "MSG_UNDO_UNSUPPORTED";
constexpr const char* rackSpaceModified = "MSG_RACK_SPACE_MODIFIED";
constexpr const char* rackSpaceSwitched = "MSG_RACK_SPACE_SWITCHED";
constexpr const char* midiDeviceListChanged = "MSG_MIDI_DEVICE_LIST_CHANGED";
constexpr const char* switchToSetlistView = "MSG_SWITCH_TO_SETLIST_VIEW";
constexpr const char* switchToRackspaceView = "MSG_SWITCH_TO_RACKSPACE_VIEW";
constexpr const char* aboutToStart = "MSG_ABOUT_TO_START";
constexpr const char* timePropertiesChanged = "MSG_TIME_PROPERTIES_CHANGED";
constexpr const char* metronomeChanged = "MSG_METRONOME_CHANGED";
constexpr const char* toggleTunerView = "MSG_TOGGLE_TUNER_VIEW";
constexpr const char* rec = "MSG_REC";
constexpr const char* audioDeviceConnectionChanged = "MSG_AUDIO_DEVICE_CONNECTION_CHANGED";
constexpr const char* presetChanged = "MSG_PRESET_CHANGED";
constexpr const char* channelMutingChanged = "MSG_CHANNEL_MUTING_CHANGED";
} // namespace MainWindowMessages
