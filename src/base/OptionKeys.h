#pragma once

#include <vector>

/**
    The keys of the options file, as stored (keys are case-sensitive).

    Code that reads or writes an option without a getter or setter of AppProperties
    uses these constants with the default given in the catalogue below, so that a key
    is spelt in one place only.
*/
namespace OptionKeys
{
// Start-up and general
constexpr const char* autoLoadLastGIG = "autoLoadLastGIG";
constexpr const char* openTemplateDialog = "openTemplateDialog";
constexpr const char* scanPluginsOnStart = "scanPluginsOnStart";
constexpr const char* autoUpdate = "autoUpdate";
constexpr const char* openMode = "openMode";
constexpr const char* lastMode = "lastMode";
constexpr const char* switchToLastRackspace = "switchToLastRackspace";
constexpr const char* noCrashRep = "noCrashRep";
constexpr const char* startupVol = "startupVol";
constexpr const char* noPrompts = "noPrompts";
constexpr const char* fullScreen = "fullScreen";
constexpr const char* hippyMode = "hippyMode";
constexpr const char* recentVantorFiles = "recentVantorFiles";
constexpr const char* recentScriptFiles = "recentScriptFiles";
constexpr const char* DefaultDocumentsFolder = "DefaultDocumentsFolder";
constexpr const char* rackspaceExportFolder = "rackspaceExportFolder";
constexpr const char* cachedAudioFolder = "cachedAudioFolder";
constexpr const char* chordFolder = "chordFolder";
constexpr const char* thirdPartyExistsLibraryindex_ = "thirdPartyExistsLibraryindex_";
constexpr const char* thirdPartyEnabledLibraryindex_ = "thirdPartyEnabledLibraryindex_";

// Display and windows
constexpr const char* disableAllTooktips = "disableAllTooktips";
constexpr const char* tooltipDelay = "tooltipDelay";
constexpr const char* showPluginInfoOnMouseOver = "showPluginInfoOnMouseOver";
constexpr const char* showParameterNumbers = "showParameterNumbers";
constexpr const char* allowNonSystemFonts = "allowNonSystemFonts";
constexpr const char* UseDialpadEditor = "UseDialpadEditor";
constexpr const char* maxChannelsDisplay = "maxChannelsDisplay";
constexpr const char* alwaysShowWidgetGroup = "alwaysShowWidgetGroup";
constexpr const char* alwaysShowRadioGroup = "alwaysShowRadioGroup";
constexpr const char* alwaysShowLockedWidgets = "alwaysShowLockedWidgets";
constexpr const char* excludeLabelWidgetsFromLockIndication = "excludeLabelWidgetsFromLockIndication";
constexpr const char* rackspaceTreeHeight = "rackspaceTreeHeight";
constexpr const char* variationTreeHeight = "variationTreeHeight";
constexpr const char* songTreeHeight = "songTreeHeight";
constexpr const char* songPartTreeHeight = "songPartTreeHeight";
constexpr const char* setlistRackspacesMinimized = "setlistRackspacesMinimized";
constexpr const char* abbreviatedViewQuickPlugin = "abbreviatedViewQuickPlugin";
constexpr const char* bottomCollapsed = "bottomCollapsed";
constexpr const char* mainWindowState = "mainWindowState";
constexpr const char* mainSplitterPos = "mainSplitterPos";
constexpr const char* renderingEngine = "renderingEngine";
constexpr const char* listWindowPos = "listWindowPos";
constexpr const char* midiWindowPos = "midiWindowPos";
constexpr const char* rigManagerWindowPos = "rigManagerWindowPos";
constexpr const char* scriptLoggerWindowState = "scriptLoggerWindowState";
constexpr const char* timelineActionsWindowState = "timelineActionsWindowState";
constexpr const char* chordProWindowPos = "chordProWindowPos";
constexpr const char* latencyTesterWindowPos = "latencyTesterWindowPos";
constexpr const char* PluginsInUseViewerWindowPos = "PluginsInUseViewerWindowPos";
constexpr const char* PluginsInUseViewerHeaderState = "PluginsInUseViewerHeaderState";
constexpr const char* PluginManagerHeaderState = "PluginManagerHeaderState";

// Plug-ins, rackspaces and variations
constexpr const char* keepPluginWinOnTop = "keepPluginWinOnTop";
constexpr const char* closePluginsAutomatically = "closePluginsAutomatically";
constexpr const char* autoOpenPluginUI = "autoOpenPluginUI";
constexpr const char* dynamicLoading = "dynamicLoading";
constexpr const char* dynamicMaxRackspaces = "dynamicMaxRackspaces";
constexpr const char* autoAssignPC = "autoAssignPC";
constexpr const char* restrictMoveToVariations = "restrictMoveToVariations";
constexpr const char* pluginSortMethod = "pluginSortMethod";
constexpr const char* pluginScannerTimeoutSec = "pluginScannerTimeoutSec";
/** The largest plug-in state (in MB) a document may hold or inflate to. */
constexpr const char* maxPluginStateMB = "maxPluginStateMB";
constexpr const char* lastPluginScanPath_ = "lastPluginScanPath_";
constexpr const char* pluginList = "pluginList";

// MIDI and program changes
constexpr const char* zeroBasedPC = "zeroBasedPC";
constexpr const char* ProgramBankNumber = "ProgramBankNumber";
constexpr const char* IgnoreBankSwitchMessages = "IgnoreBankSwitchMessages";
constexpr const char* UseSpecficMIDIChannelForPCMessages = "UseSpecficMIDIChannelForPCMessages";
constexpr const char* SpecificPCMIDIChannelNumber = "SpecificPCMIDIChannelNumber";
constexpr const char* passUnusedPCMessages = "passUnusedPCMessages";
constexpr const char* acceptAnyPCMessages = "acceptAnyPCMessages";
constexpr const char* acceptPCFrom = "acceptPCFrom";
constexpr const char* songSelectToProgramChange = "songSelectToProgramChange";
constexpr const char* songSelectToProgramChangeMidiChannel = "songSelectToProgramChangeMidiChannel";
constexpr const char* setlistAlwaysMidi = "setlistAlwaysMidi";
constexpr const char* includeMidiOutMessagesInGlobalMidiMonitor = "includeMidiOutMessagesInGlobalMidiMonitor";
constexpr const char* midiDisplaySysexIndices = "midiDisplaySysexIndices";
constexpr const char* disabledMIDIDevices = "disabledMIDIDevices";
constexpr const char* rig_setup = "rig_setup";

// OSC
constexpr const char* OSCEnabled = "OSCEnabled";
constexpr const char* OSCEnableTxRackspacesAndSongs = "OSCEnableTxRackspacesAndSongs";
constexpr const char* OSCEnableRxRackspacesAndSongs = "OSCEnableRxRackspacesAndSongs";
constexpr const char* OSCRackspaceListeningPort = "OSCRackspaceListeningPort";
constexpr const char* OSCRemoteClientIPAddress = "OSCRemoteClientIPAddress";
constexpr const char* OSCRemoteClientListeningPort = "OSCRemoteClientListeningPort";
constexpr const char* OSCRemoteClientIsLemur = "OSCRemoteClientIsLemur";
constexpr const char* OSCRemoteTargetName = "OSCRemoteTargetName";
/** Hosts other than this machine whose OSC is served: addresses separated by commas or
    spaces, "*" for any; unset, the remote client's address. */
constexpr const char* OSCAllowedSenders = "OSCAllowedSenders";
constexpr const char* MidiInOSCPatchbayAllowed = "MidiInOSCPatchbayAllowed";
constexpr const char* WidgetDirectOSCAllowed = "WidgetDirectOSCAllowed";
constexpr const char* OSC_TARGET_DEFINITION_LIST = "OSC_TARGET_DEFINITION_LIST";

// Setlists, songs and lyrics
constexpr const char* songPartsPerRow = "songPartsPerRow";
constexpr const char* songPartRows = "songPartRows";
constexpr const char* songPartsInverted = "songPartsInverted";
constexpr const char* songPartSwitchingOnly = "songPartSwitchingOnly";
constexpr const char* defaultParts = "defaultParts";
constexpr const char* songMidiOutDev = "songMidiOutDev";
constexpr const char* songMidiOutCh = "songMidiOutCh";
constexpr const char* cpStayOnTop = "cpStayOnTop";
constexpr const char* cpAutoFitImg = "cpAutoFitImg";
constexpr const char* cpFontSize = "cpFontSize";
constexpr const char* cpSongsVisible = "cpSongsVisible";
constexpr const char* cpSplitterPos = "cpSplitterPos";

// Audio, recording, metronome, tuner and tempo
constexpr const char* audioDeviceState = "audioDeviceState";
constexpr const char* recordFolder = "recordFolder";
constexpr const char* recordBitDepth = "recordBitDepth";
constexpr const char* recordMIDI = "recordMIDI";
constexpr const char* recordChannels = "recordChannels";
constexpr const char* recordChannelsOut = "recordChannelsOut";
constexpr const char* recordStereo = "recordStereo";
constexpr const char* recordStereoOut = "recordStereoOut";
constexpr const char* metronomeActive = "metronomeActive";
constexpr const char* metronomeVolume = "metronomeVolume";
constexpr const char* metronomeBeatFile = "metronomeBeatFile";
constexpr const char* metronomeAccentFile = "metronomeAccentFile";
constexpr const char* metronomeChannels = "metronomeChannels";
constexpr const char* tunerA4Freq = "tunerA4Freq";
constexpr const char* tunerAccuracy = "tunerAccuracy";
constexpr const char* tunerInputChannel = "tunerInputChannel";
constexpr const char* tapTempoAlgorithm = "tapTempoAlgorithm";
constexpr const char* tapTempoResetSensitivity = "tapTempoResetSensitivity";
constexpr const char* syncStartStopLink = "syncStartStopLink";
/** Megabytes the decoded lanes of all Audio File Players may hold together. */
constexpr const char* audioFilePlayerMemoryMB = "audioFilePlayerMemoryMB";

// Scripting
constexpr const char* KVScript_IgnoreScriptErrorsWhenLoading = "KVScript_IgnoreScriptErrorsWhenLoading";
constexpr const char* KVScript_PrefixLogEntriesWithRackspaceName = "KVScript_PrefixLogEntriesWithRackspaceName";
/** Megabytes the temporary values of one script run may hold before the run stops
    with a run-time error. */
constexpr const char* KVScript_TemporaryMemoryLimitMB = "KVScript_TemporaryMemoryLimitMB";
constexpr const char* kvscriptruntimechecking = "kvscriptruntimechecking";
constexpr const char* kvscriptwarndoubleUninitialized = "kvscriptwarndoubleUninitialized";
constexpr const char* kvscriptkeeplineinfoatruntime = "kvscriptkeeplineinfoatruntime";
constexpr const char* Property_KVScript_CenterScriptEditorOverMousePosition = "Property_KVScript_CenterScriptEditorOverMousePosition";
constexpr const char* recompileafterglobalchanges = "recompileafterglobalchanges";
constexpr const char* disableautoloadwarnings = "disableautoloadwarnings";
constexpr const char* ScriptEditorFontName = "ScriptEditorFontName";
constexpr const char* ScriptEditorFontHeight = "ScriptEditorFontHeight";
constexpr const char* ScriptEditorFontStyle = "ScriptEditorFontStyle";
constexpr const char* ScriptLoggerSettings = "ScriptLoggerSettings";

// Auto sampler
constexpr const char* decentSamplerGenerateOutput = "decentSamplerGenerateOutput";
constexpr const char* decentSamplerChangeRoot = "decentSamplerChangeRoot";
constexpr const char* decentSamplerRootKey = "decentSamplerRootKey";
constexpr const char* decentSamplerMergeWithExisting = "decentSamplerMergeWithExisting";
constexpr const char* decentSamplerUseTemplateForFiles = "decentSamplerUseTemplateForFiles";
constexpr const char* decentSamplerTemplateFilename = "decentSamplerTemplateFilename";
constexpr const char* decentSamplerPresetFilename = "decentSamplerPresetFilename";

// Generated key families (prefixes)
constexpr const char* DontShowWarningAgain_ = "DontShowWarningAgain_";
constexpr const char* DontShowHintAgain_ = "DontShowHintAgain_";

/** How a value is stored. */
enum class Type
{
    boolean,  ///< "1" or "0"; any text whose integer value is not 0 reads as true
    integer,  ///< decimal; the leading integer of the text, 0 when there is none
    real,     ///< decimal text
    text,     ///< as stored
    bits,     ///< base-2 digits, last digit = bit 0
    xml       ///< an XML document, stored as a child element of the key's VALUE element
};

/** One entry of the catalogue. */
struct Info
{
    const char* key;
    Type type;
    const char* defaultValue;  ///< the default as stored text; nullptr when the key is absent by default or computed
    const char* access;        ///< "G" getter, "S" setter, "D" read or written directly by its owner
};

/** Every single key of the options file with its type and default (the numbered
    and generated key families are not listed). */
const std::vector<Info>& getCatalogue();

/** The catalogue entry of a key, or nullptr. */
const Info* findInfo (const char* key);
} // namespace OptionKeys
