/*
 * Gives typed access to the user's stored options, with a default or range check where a stored
 * value needs one, and lets a customisation file override some of them. Getters go through
 * getBool, getInt, getDouble and getString to whichever options file is attached at that moment.
 * Setters write to the same file and then save it, and several also update a live copy in
 * RuntimeFlags, the device manager or the gig manager. The shared instance is built on the first
 * call of getAppProperties, after which setPropertiesFile and detachFrom change the file beneath
 * it without callers noticing.
 */
#include "app/AppProperties.h"

#include "app/Globals.h"
#include "app/PlatformFolders.h"
#include "app/RuntimeFlags.h"
#include "app/TheVantorApplication.h"
#include "engine/GigManager.h"
#include "midicontrol/MIDIControlListener.h"
#include "script/host/ScriptEditorWindow.h"

namespace
{
// Points at the shared instance without owning it. It is null until getAppProperties has finished
// building the store, and null again once that store is destroyed.
std::atomic<AppProperties*> processStore { nullptr };

// A missing attribute reads as empty text and so counts as false.
bool readCustomisationSwitch (const juce::XmlElement& root, const char* name)
{
    // True when the first character after leading white space is 1, t, T, y or Y.
    const auto text = root.getStringAttribute (name).trimStart();
    // Only the first character counts: " Yes" and "10" are true, while "on" and "false" are not.
    return text.isNotEmpty() && juce::String ("1tTyY").containsChar (text[0]);
}

juce::String withoutTrailingSeparators (juce::String path)
{
    const auto sep = juce::File::getSeparatorChar();
    // The length check keeps a lone root separator: with "/" as separator, "/home/a//" becomes
    // "/home/a", but "//" stops at "/" and does not become empty.
    while (path.length() > 1 && path.getLastCharacter() == sep)
        path = path.dropLastCharacters (1);
    return path;
}

// Builds a text of count characters by asking charAt for each index from 0 to count - 1, so
// position i in the text is the flag for channel index i.
juce::String makeBits (int count, std::function<char (int)> charAt)
{
    juce::String s;
    // One byte per character is enough for the plain digits used here, and the extra one is for
    // the terminator.
    s.preallocateBytes ((size_t) count + 1);
    for (int i = 0; i < count; ++i)
        s << juce::String::charToString ((juce::juce_wchar) charAt (i));
    return s;
}
} // namespace

//==============================================================================
AppProperties::AppProperties (KVOptionsFile* optionsFile, const juce::File& customisationFolder)
{
    // An in-memory set of options that is never saved stands in while no options file
    // is attached, so that readers never meet a null file.
    juce::PropertiesFile::Options detachedOptions;
    detachedOptions.doNotSave = true;
    detachedOptions.millisecondsBeforeSaving = -1;
    // This has to exist before properties is set below, since it is the fallback for a null file
    // there, in setPropertiesFile and in detachFrom.
    detachedFile = std::make_unique<KVOptionsFile> (juce::File(), detachedOptions);

    properties = optionsFile != nullptr ? optionsFile : detachedFile.get();

    {
        // The cached flag is loaded under the file's lock, the same lock
        // setRestrictMoveToVariations holds while it changes both, so the two cannot be seen out
        // of step here. The lock is re-entrant, so the read inside it does not block.
        const juce::ScopedLock sl (getPropertiesFile()->getLock());
        restrictMoveToVariations = getBool (OptionKeys::restrictMoveToVariations, false);
    }

    defaultRecordChannels    = makeBits (256, [] (int) { return '1'; });
    defaultRecordStereo      = makeBits (256, [] (int) { return '0'; });
    defaultRecordChannelsOut = makeBits (256, [] (int) { return '0'; });
    // Index 0 gives '0' and index 1 gives '1', so the text runs "0101..." with the second channel
    // of each pair marked.
    defaultRecordStereoOut   = makeBits (256, [] (int i) { return (i % 2 == 0) ? '0' : '1'; });

    // These values must be set before the customisation file is read, because
    // readCustomisationFile returns early without touching them when the file is absent or
    // unreadable. With no file, everything is therefore allowed and nothing is hidden.
    customisationLoaded = false;
    customLogo.reset();
    customDisplayName = {};
    allowAutoUpdate = true;
    allowStartupScan = true;
    allowPluginManagement = true;
    hidePluginManager = false;

    readCustomisationFile (getCustomisationFile (customisationFolder));
}

AppProperties::~AppProperties()
{
    // Only the registered instance clears the pointer; destroying a separately built AppProperties
    // leaves the shared one registered. The local copy is needed because compare_exchange_strong
    // writes the value it found into its first argument when the comparison fails.
    AppProperties* self = this;
    processStore.compare_exchange_strong (self, nullptr);
}

// Lets code ask for the store without creating it, for instance during start-up or shutdown. The
// caller must handle null.
AppProperties* AppProperties::getInstanceIfCreated() noexcept
{
    return processStore.load();
}

AppProperties& getAppProperties()
{
    // Built once, on the first call, even if several threads arrive together. If no application
    // object exists yet, the null file makes the store start on its in-memory options until
    // setPropertiesFile is called. Nothing reached from the constructor may call getAppProperties,
    // since re-entering the initialisation of a static is undefined.
    static AppProperties store ([]
                                {
                                    auto* app = TheVantorApplication::getInstance();
                                    return app != nullptr ? app->getApplicationProperties().getUserSettings() : nullptr;
                                }(),
                                PlatformFolders::getExecutableFolder());
    // Registration runs once and only after the constructor has returned, so getInstanceIfCreated
    // cannot hand out a half-built store.
    static const bool registered = [] { processStore = &store; return true; }();
    juce::ignoreUnused (registered);
    return store;
}

bool saveSettingsIfNeeded()
{
    return getAppProperties().saveSettingsIfNeeded();
}

//==============================================================================
juce::File AppProperties::getCustomisationFile (const juce::File& folder)
{
    // The shared store passes the executable's folder, so the file is looked for beside the
    // program.
    return folder.getChildFile ("options.kvsbo");
}

void AppProperties::readCustomisationFile (const juce::File& file)
{
    if (! file.existsAsFile())
        return;

    juce::XmlDocument document (file);
    auto root = document.getDocumentElement();
    // Every rejection happens before the first member is changed, so a damaged file or one with
    // another root tag leaves the defaults whole and not half replaced. The tag is compared
    // without regard to case.
    if (root == nullptr || document.getLastParseError().isNotEmpty() || ! root->getTagName().equalsIgnoreCase ("KVSBO"))
        return;

    customisationLoaded = true;
    customLogo.reset();

    juce::MemoryBlock logoData;
    // The logo is an image file held as Base64 text. If the text does not decode, or the bytes are
    // not an image JUCE can read, customLogo stays empty and the remaining attributes are still
    // read.
    if (root->hasAttribute ("kvsbol") && logoData.fromBase64Encoding (root->getStringAttribute ("kvsbol")))
    {
        auto image = juce::ImageFileFormat::loadFrom (logoData.getData(), logoData.getSize());
        if (image.isValid())
            customLogo = std::make_unique<juce::Image> (image);
    }

    // The fallback name applies only when the attribute is missing; an attribute that is present
    // but empty gives an empty name.
    customDisplayName = root->getStringAttribute ("kvsbon", "Korvane");
    // Once a valid file is loaded, a switch it leaves out reads as false. Leaving out "kvsbou"
    // thus forbids automatic updates, whereas having no file at all allows them.
    allowAutoUpdate = readCustomisationSwitch (*root, "kvsbou");
    allowStartupScan = readCustomisationSwitch (*root, "kvsboaus");
    allowPluginManagement = readCustomisationSwitch (*root, "kvsbomps");
    hidePluginManager = readCustomisationSwitch (*root, "kvsbopmh");
}

//==============================================================================
void AppProperties::setPropertiesFile (KVOptionsFile* newFile)
{
    // The file is used without taking ownership, so it must outlive its time here: call
    // detachFrom, or attach another, before deleting it. Options set while the in-memory file was
    // in use are not copied to the new one.
    properties = newFile != nullptr ? newFile : detachedFile.get();

    // The cached flag belongs to the previous file and has to be read again from the one now
    // attached.
    const juce::ScopedLock sl (getPropertiesFile()->getLock());
    restrictMoveToVariations = getBool (OptionKeys::restrictMoveToVariations, false);
}

void AppProperties::detachFrom (KVOptionsFile* closingFile)
{
    // The swap happens only if the closing file is still the attached one. When another file has
    // already taken its place, the call changes nothing, so a late detach cannot drop the newer
    // file.
    KVOptionsFile* expected = closingFile;
    properties.compare_exchange_strong (expected, detachedFile.get());
}

bool AppProperties::saveSettingsIfNeeded()
{
    return getPropertiesFile()->saveIfNeeded();
}

// Removes keys made of the prefix followed by digits alone. With the prefix "lib_", "lib_12" goes,
// while "lib_" and "lib_a1" stay. It does not save, so the caller has to.
void AppProperties::removeNumberedKeys (const juce::String& prefix)
{
    auto* file = getPropertiesFile();
    // Held over the whole pass so that no other thread adds or removes a key between the listing
    // and the removals.
    const juce::ScopedLock sl (file->getLock());

    // This is a copy of the key list. Looping over the live list while removeValue shortens it
    // would skip keys or run past the end.
    const auto keys = file->getAllProperties().getAllKeys();
    for (auto& key : keys)
    {
        if (! key.startsWith (prefix))
            continue;

        const auto number = key.substring (prefix.length());
        if (number.isNotEmpty() && number.containsOnly ("0123456789"))
            file->removeValue (key);
    }
}

//==============================================================================
bool AppProperties::getBool (const char* key, bool defaultValue) const
{
    return getPropertiesFile()->getBoolValue (key, defaultValue);
}

int AppProperties::getInt (const char* key, int defaultValue) const
{
    return getPropertiesFile()->getIntValue (key, defaultValue);
}

double AppProperties::getDouble (const char* key, double defaultValue) const
{
    return getPropertiesFile()->getDoubleValue (key, defaultValue);
}

juce::String AppProperties::getString (const char* key, const juce::String& defaultValue) const
{
    return getPropertiesFile()->getValue (key, defaultValue);
}

// Suits setters with a single key. Those that write several keys, or also update a live value,
// call setValue themselves and save once at the end.
void AppProperties::storeAndSave (const char* key, const juce::var& value)
{
    getPropertiesFile()->setValue (key, value);
    saveSettingsIfNeeded();
}

//==============================================================================
// Start-up and general
bool AppProperties::getAutoLoadLastGIG() const      { return getBool (OptionKeys::autoLoadLastGIG, true); }
bool AppProperties::getOpenTemplateDialog() const   { return getBool (OptionKeys::openTemplateDialog, true); }

bool AppProperties::getScanPluginsOnStart() const
{
    // A customisation file can only take this option away, never turn it on. The user's stored
    // choice is left as it is and counts again when no file forbids it; getAutoUpdate works the
    // same way.
    if (customisationLoaded && ! allowStartupScan)
        return false;
    return getBool (OptionKeys::scanPluginsOnStart, true);
}

bool AppProperties::getAutoUpdate() const
{
    if (customisationLoaded && ! allowAutoUpdate)
        return false;
    return getBool (OptionKeys::autoUpdate, true);
}

void AppProperties::setAutoUpdate (bool v)          { storeAndSave (OptionKeys::autoUpdate, v); }

int AppProperties::getOpenMode() const
{
    const int mode = getInt (OptionKeys::openMode, 2);
    // Brings the stored number into 1 to 4 by taking the nearest end: 0 gives 1, 9 gives 4, and 3
    // stays 3. With nothing stored the result is 2.
    return mode <= 0 ? 1 : (mode >= 5 ? 4 : mode);
}

void AppProperties::setLastMode (int v)                  { storeAndSave (OptionKeys::lastMode, v); }
bool AppProperties::getSwitchToLastRackspace() const     { return getBool (OptionKeys::switchToLastRackspace, true); }
void AppProperties::setSwitchToLastRackspace (bool v)    { storeAndSave (OptionKeys::switchToLastRackspace, v); }
bool AppProperties::getNoCrashRep() const                { return getBool (OptionKeys::noCrashRep, false); }
double AppProperties::getStartupVol() const              { return getDouble (OptionKeys::startupVol, 1.0); }
bool AppProperties::getNoPrompts() const                 { return getBool (OptionKeys::noPrompts, false); }
bool AppProperties::getFullScreen() const                { return getBool (OptionKeys::fullScreen, false); }
bool AppProperties::getHippyMode() const                 { return getBool (OptionKeys::hippyMode, false); }
void AppProperties::setHippyMode (bool v)                { storeAndSave (OptionKeys::hippyMode, v); }

juce::String AppProperties::getRackspaceExportFolder() const
{
    // An empty stored value counts as not set, so storing an empty text brings back the documents
    // folder.
    const auto stored = getString (OptionKeys::rackspaceExportFolder, {});
    return stored.isEmpty() ? PlatformFolders::getUserDocumentsFolder().getFullPathName() : stored;
}

void AppProperties::setRackspaceExportFolder (const juce::String& v)   { storeAndSave (OptionKeys::rackspaceExportFolder, v); }

juce::String AppProperties::getDefaultDocumentsFolder() const
{
    auto path = withoutTrailingSeparators (getString (OptionKeys::DefaultDocumentsFolder, {}).trim());

    // The order of the tests matters: juce::File expects an absolute path, so a relative one has
    // to be turned away before a File is made from it.
    if (path.isEmpty() || ! juce::File::isAbsolutePath (path) || ! juce::File (path).isDirectory())
    {
        path = juce::File::createLegalPathName (PlatformFolders::getUserDocumentsFolder().getChildFile ("Korvane").getFullPathName());
        // This getter can therefore create a folder on disk. The fallback is not stored, so the
        // user's own folder is used again as soon as it exists, for example when a removable drive
        // returns.
        juce::File (path).createDirectory();
    }

    return path;
}

void AppProperties::setDefaultDocumentsFolder (const juce::String& path)
{
    storeAndSave (OptionKeys::DefaultDocumentsFolder, withoutTrailingSeparators (path));
}

void AppProperties::clearEnabledExtensionLibraries()
{
    // The trailing underscore is part of the prefix, so what must follow it in a matching key is
    // the library's number.
    removeNumberedKeys (OptionKeys::thirdPartyEnabledLibraryindex_);
    saveSettingsIfNeeded();
}

//==============================================================================
// Display and windows
bool AppProperties::getDisableAllTooltips() const { return getBool (OptionKeys::disableAllTooktips, false); }

// The stored option and the running program's copy in RuntimeFlags are changed together, so code
// that reads the flag need not look in the options file. setOSCEnabled and
// setWidgetDirectOSCAllowed follow the same pattern.
void AppProperties::setDisableAllTooltips (bool v)
{
    getPropertiesFile()->setValue (OptionKeys::disableAllTooktips, v);
    RuntimeFlags::tooltipsDisabled = v;
    saveSettingsIfNeeded();
}

int AppProperties::getTooltipDelay() const           { return getInt (OptionKeys::tooltipDelay, 700); }
// The limits are applied on writing only: 100 is stored as 400, but getTooltipDelay returns
// whatever number the file holds.
void AppProperties::setTooltipDelay (int v)          { storeAndSave (OptionKeys::tooltipDelay, juce::jlimit (400, 4000, v)); }
bool AppProperties::getShowPluginInfoOnMouseOver() const { return getBool (OptionKeys::showPluginInfoOnMouseOver, true); }
bool AppProperties::getShowParameterNumbers() const  { return getBool (OptionKeys::showParameterNumbers, true); }
bool AppProperties::getAllowNonSystemFonts() const   { return getBool (OptionKeys::allowNonSystemFonts, false); }
bool AppProperties::getUseDialpadEditor() const      { return getBool (OptionKeys::UseDialpadEditor, false); }

int AppProperties::getMaxChannelsDisplay() const
{
    const int v = getInt (OptionKeys::maxChannelsDisplay, 32);
    // Reading and writing treat small values differently: a stored 1 reads as 32, whereas
    // setMaxChannelsDisplay (1) stores 2. The upper limit of 256 is applied only by the setter.
    return v < 2 ? 32 : v;
}

void AppProperties::setMaxChannelsDisplay (int v)    { storeAndSave (OptionKeys::maxChannelsDisplay, juce::jlimit (2, 256, v)); }
bool AppProperties::getAlwaysShowWidgetGroup() const { return getBool (OptionKeys::alwaysShowWidgetGroup, false); }

// One choice drives two stored keys, which must be written together to stay equal; they share a
// single save.
void AppProperties::setAlwaysShowWidgetAndRadioGroup (bool v)
{
    getPropertiesFile()->setValue (OptionKeys::alwaysShowWidgetGroup, v);
    getPropertiesFile()->setValue (OptionKeys::alwaysShowRadioGroup, v);
    saveSettingsIfNeeded();
}

bool AppProperties::getAlwaysShowLockedWidgets() const { return getBool (OptionKeys::alwaysShowLockedWidgets, false); }
bool AppProperties::getExcludeLabelWidgetsFromLockIndication() const { return getBool (OptionKeys::excludeLabelWidgetsFromLockIndication, true); }

void AppProperties::setTreeHeight (const char* key, int height, const char* message)
{
    // A height outside 12 to 48 is refused, not clamped: 50 leaves the stored height alone and
    // sends no message.
    if (height < 12 || height > 48)
        return;

    // Stored before the message goes out, so a listener that asks for the height in response gets
    // the new one. Without a broadcaster the height is still saved.
    storeAndSave (key, height);

    if (auto* broadcaster = Globals::getActionBroadcasterIfExists())
        broadcaster->sendActionMessage (message);
}

int AppProperties::getRackspaceTreeHeight() const    { return getInt (OptionKeys::rackspaceTreeHeight, 24); }
void AppProperties::setRackspaceTreeHeight (int v)   { setTreeHeight (OptionKeys::rackspaceTreeHeight, v, "MSG_RACK_SPACE_MODIFIED"); }
int AppProperties::getVariationTreeHeight() const    { return getInt (OptionKeys::variationTreeHeight, 24); }
void AppProperties::setVariationTreeHeight (int v)   { setTreeHeight (OptionKeys::variationTreeHeight, v, "MSG_RACK_SPACE_MODIFIED"); }
int AppProperties::getSongTreeHeight() const         { return getInt (OptionKeys::songTreeHeight, 24); }
void AppProperties::setSongTreeHeight (int v)        { setTreeHeight (OptionKeys::songTreeHeight, v, "MSG_SETLIST_CHANGED"); }
int AppProperties::getSongPartTreeHeight() const     { return getInt (OptionKeys::songPartTreeHeight, 24); }
void AppProperties::setSongPartTreeHeight (int v)    { setTreeHeight (OptionKeys::songPartTreeHeight, v, "MSG_SETLIST_CHANGED"); }
void AppProperties::setPluginsInUseViewerHeaderState (const juce::String& v) { storeAndSave (OptionKeys::PluginsInUseViewerHeaderState, v); }
void AppProperties::setPluginManagerHeaderState (const juce::String& v)      { storeAndSave (OptionKeys::PluginManagerHeaderState, v); }

//==============================================================================
// Plug-ins, rackspaces and variations
bool AppProperties::getKeepPluginWinOnTop() const        { return getBool (OptionKeys::keepPluginWinOnTop, false); }
bool AppProperties::getClosePluginsAutomatically() const { return getBool (OptionKeys::closePluginsAutomatically, false); }
bool AppProperties::getAutoOpenPluginUI() const          { return getBool (OptionKeys::autoOpenPluginUI, true); }
bool AppProperties::getDynamicLoading() const            { return getBool (OptionKeys::dynamicLoading, false); }
int AppProperties::getDynamicMaxRackspaces() const       { return getInt (OptionKeys::dynamicMaxRackspaces, 7); }
bool AppProperties::getAutoAssignPC() const              { return getBool (OptionKeys::autoAssignPC, false); }

void AppProperties::setRestrictMoveToVariations (bool v)
{
    auto* file = getPropertiesFile();
    {
        // The cached flag and the stored value change under one lock, matching the reads in the
        // constructor and setPropertiesFile. The inner scope ends before the save, so this method
        // does not hold the lock across the disk write.
        const juce::ScopedLock sl (file->getLock());
        restrictMoveToVariations = v;
        file->setValue (OptionKeys::restrictMoveToVariations, v);
    }
    saveSettingsIfNeeded();
}

//==============================================================================
// MIDI and program changes
bool AppProperties::getZeroBasedPC() const { return getBool (OptionKeys::zeroBasedPC, false); }

void AppProperties::setProgramBankNumber (int bank)
{
    getPropertiesFile()->setValue (OptionKeys::ProgramBankNumber, bank);
    RuntimeFlags::programBankNumber = bank;

    if (auto* gigManager = getGigManager())
    {
        // The bank is split into two 7-bit halves: 300 gives 300 >> 7 = 2 as MSB and 300 & 0x7f =
        // 44 as LSB, and 2 * 128 + 44 is 300 again. Only 14 bits reach the gig manager, so 16384
        // gives 0 and 0, while the option and the runtime flag keep the full number.
        gigManager->setBankSelectMSB ((bank >> 7) & 0x7f);
        gigManager->setBankSelectLSB (bank & 0x7f);
    }

    saveSettingsIfNeeded();
}

void AppProperties::setAcceptAnyPCMessages (bool v)
{
    if (auto* globals = Globals::getInstanceIfExists())
    {
        // Taking the MIDI callback lock keeps the flag from changing while a callback holding that
        // lock is running. It is released before the option is saved, so the disk write does not
        // hold up MIDI.
        const juce::ScopedLock sl (globals->deviceManager.getMidiCallbackLock());
        globals->deviceManager.acceptAnyProgramChange = v;
    }

    storeAndSave (OptionKeys::acceptAnyPCMessages, v);
}

void AppProperties::setSongSelectToProgramChange (bool enabled, int channel)
{
    // Corrected first so that the device manager and the options file receive the same channel.
    // Anything outside 1 to 16 becomes 1, so 17 gives 1 and not 16.
    if (channel < 1 || channel > 16)
        channel = 1;

    if (auto* globals = Globals::getInstanceIfExists())
        globals->deviceManager.setSongSelectToProgramChange (enabled, channel);

    getPropertiesFile()->setValue (OptionKeys::songSelectToProgramChange, enabled);
    getPropertiesFile()->setValue (OptionKeys::songSelectToProgramChangeMidiChannel, channel);
    saveSettingsIfNeeded();
}

bool AppProperties::getSetlistAlwaysMidi() const { return getBool (OptionKeys::setlistAlwaysMidi, false); }

//==============================================================================
// OSC
bool AppProperties::getOSCEnabled() const { return getBool (OptionKeys::OSCEnabled, false); }

void AppProperties::setOSCEnabled (bool v)
{
    getPropertiesFile()->setValue (OptionKeys::OSCEnabled, v);
    RuntimeFlags::oscEnabled = v;
    saveSettingsIfNeeded();
}

bool AppProperties::getOSCEnableTxRackspacesAndSongs() const { return getBool (OptionKeys::OSCEnableTxRackspacesAndSongs, false); }
bool AppProperties::getOSCEnableRxRackspacesAndSongs() const { return getBool (OptionKeys::OSCEnableRxRackspacesAndSongs, true); }
int AppProperties::getOSCRackspaceListeningPort() const      { return getInt (OptionKeys::OSCRackspaceListeningPort, 54344); }
juce::String AppProperties::getOSCRemoteClientIPAddress() const { return getString (OptionKeys::OSCRemoteClientIPAddress, "127.0.0.1"); }
void AppProperties::setOSCRemoteClientIPAddress (const juce::String& v) { storeAndSave (OptionKeys::OSCRemoteClientIPAddress, v); }
int AppProperties::getOSCRemoteClientListeningPort() const   { return getInt (OptionKeys::OSCRemoteClientListeningPort, 54341); }
void AppProperties::setOSCRemoteClientListeningPort (int v)  { storeAndSave (OptionKeys::OSCRemoteClientListeningPort, v); }
bool AppProperties::getOSCRemoteClientIsLemur() const        { return getBool (OptionKeys::OSCRemoteClientIsLemur, false); }
juce::String AppProperties::getOSCRemoteTargetName() const   { return getString (OptionKeys::OSCRemoteTargetName, {}); }
void AppProperties::setOSCRemoteTargetName (const juce::String& v) { storeAndSave (OptionKeys::OSCRemoteTargetName, v); }
bool AppProperties::getMidiInOSCPatchbayAllowed() const      { return getBool (OptionKeys::MidiInOSCPatchbayAllowed, false); }
void AppProperties::setMidiInOSCPatchbayAllowed (bool v)     { storeAndSave (OptionKeys::MidiInOSCPatchbayAllowed, v); }
bool AppProperties::getWidgetDirectOSCAllowed() const        { return getBool (OptionKeys::WidgetDirectOSCAllowed, false); }

void AppProperties::setWidgetDirectOSCAllowed (bool v)
{
    getPropertiesFile()->setValue (OptionKeys::WidgetDirectOSCAllowed, v);
    RuntimeFlags::widgetDirectOSCAllowed = v;
    saveSettingsIfNeeded();
}

//==============================================================================
// Setlists, songs and lyrics
int AppProperties::getSongPartsPerRow() const
{
    const int v = getInt (OptionKeys::songPartsPerRow, 5);
    // An out-of-range number falls back to the default and not to the nearest limit: 9 gives 5,
    // not 8. getSongPartRows does likewise, but there 0 is a valid number of rows.
    return (v < 3 || v > 8) ? 5 : v;
}

int AppProperties::getSongPartRows() const
{
    const int v = getInt (OptionKeys::songPartRows, 1);
    return (v < 0 || v > 3) ? 1 : v;
}

bool AppProperties::getSongPartsInverted() const     { return getBool (OptionKeys::songPartsInverted, false); }
bool AppProperties::getSongPartSwitchingOnly() const { return getBool (OptionKeys::songPartSwitchingOnly, true); }

juce::String AppProperties::getDefaultParts() const
{
    const auto v = getString (OptionKeys::defaultParts, "Intro,Verse,Chorus");
    // There are two fallbacks: with nothing stored the three-part list is returned, while a stored
    // value that is blank or only spaces gives "Part 1". Other text is returned untrimmed.
    return v.trim().isEmpty() ? juce::String ("Part 1") : v;
}

void AppProperties::setDefaultParts (const juce::String& v)   { storeAndSave (OptionKeys::defaultParts, v); }
juce::String AppProperties::getSongMidiOutDev() const         { return getString (OptionKeys::songMidiOutDev, {}); }
void AppProperties::setSongMidiOutDev (const juce::String& v) { storeAndSave (OptionKeys::songMidiOutDev, v); }

int AppProperties::getSongMidiOutCh() const
{
    const int v = getInt (OptionKeys::songMidiOutCh, 1);
    return (v < 1 || v > 16) ? 1 : v;
}

bool AppProperties::getCpStayOnTop() const  { return getBool (OptionKeys::cpStayOnTop, false); }
bool AppProperties::getCpAutoFitImg() const { return getBool (OptionKeys::cpAutoFitImg, true); }

//==============================================================================
// Audio, recording, metronome, tuner and tempo
void AppProperties::saveAudioDeviceState()
{
    juce::String state;

    if (auto* globals = Globals::getInstanceIfExists())
        if (auto xml = globals->deviceManager.createStateXml())
            state = xml->toString (juce::XmlElement::TextFormat().singleLine());

    storeAndSave (OptionKeys::audioDeviceState, state);
}

int AppProperties::getRecordBitDepth() const       { return getInt (OptionKeys::recordBitDepth, 16); }
bool AppProperties::getRecordMIDI() const          { return getBool (OptionKeys::recordMIDI, false); }
bool AppProperties::getMetronomeActive() const     { return getBool (OptionKeys::metronomeActive, false); }
int AppProperties::getMetronomeVolume() const      { return getInt (OptionKeys::metronomeVolume, 70); }
juce::String AppProperties::getMetronomeBeatFile() const   { return getString (OptionKeys::metronomeBeatFile, {}); }
void AppProperties::setMetronomeBeatFile (const juce::String& v)   { storeAndSave (OptionKeys::metronomeBeatFile, v); }
juce::String AppProperties::getMetronomeAccentFile() const { return getString (OptionKeys::metronomeAccentFile, {}); }
void AppProperties::setMetronomeAccentFile (const juce::String& v) { storeAndSave (OptionKeys::metronomeAccentFile, v); }
bool AppProperties::getSyncStartStopLink() const   { return getBool (OptionKeys::syncStartStopLink, false); }

//==============================================================================
// Scripting and auto sampler
void AppProperties::setScriptEditorFont (const juce::String& typefaceName)
{
    auto* file = getPropertiesFile();
    file->setValue (OptionKeys::ScriptEditorFontName, typefaceName);
    // Only the typeface name is passed in; height and style come from the script editor's current
    // values, so those must be up to date before this is called. The cast drops any fraction of
    // the height.
    file->setValue (OptionKeys::ScriptEditorFontHeight, (int) ScriptEditorWindow::currentFontHeight.load());
    file->setValue (OptionKeys::ScriptEditorFontStyle, ScriptEditorWindow::currentFontStyleFlags.load());
    saveSettingsIfNeeded();
}

void AppProperties::setDecentSamplerTemplateFilename (const juce::String& v) { storeAndSave (OptionKeys::decentSamplerTemplateFilename, v); }
void AppProperties::setDecentSamplerPresetFilename (const juce::String& v)   { storeAndSave (OptionKeys::decentSamplerPresetFilename, v); }

//==============================================================================
// Global-action MIDI assignments
juce::String getGlobalActionKey (int action)
{
    // The position in this table is the action number, and the texts are the keys under which
    // assignments are stored. Reordering or renaming entries would detach assignments already
    // saved.
    static const char* const keys[] = { "variationMidiDown", "variationMidiUp", "tunerMidi", "tapTempoMidi",
                                        "playStopMidi", "panicMidi", "masterFaderMidi", "variationDirectAccess",
                                        "rackspacePrev", "rackspaceNext", "songNext", "songPrev",
                                        "songPartNext", "songPartPrev", "takeSnapshotMidi" };
    if (action >= 0 && action <= 14)
        return keys[action];
    // Actions 15 to 38 are the numbered song parts: 15 gives "songPart1" and 38 gives
    // "songPart24". Any other number gives an empty key, which callers take to mean that there is
    // no such action.
    if (action >= 15 && action <= 38)
        return "songPart" + juce::String (action - 14);
    return {};
}

const std::vector<int>& AppProperties::getGlobalActionOrder()
{
    static const std::vector<int> order = []
    {
        // The first ten actions are listed by hand in a chosen order, with 9 ahead of 8 so that
        // the next rackspace comes before the previous one. The loop adds 10 to 38 in number
        // order, so each of the 39 actions appears exactly once; a new action has to be added here
        // as well as in getGlobalActionKey.
        std::vector<int> o { 0, 1, 7, 9, 8, 2, 3, 6, 4, 5 };
        for (int i = 10; i <= 38; ++i)
            o.push_back (i);
        return o;
    }();
    return order;
}

void AppProperties::restoreGlobalActionMidiAssignment (int action)
{
    const auto key = getGlobalActionKey (action);
    if (key.isEmpty())
        return;

    auto* globals = Globals::getInstanceIfExists();
    if (globals == nullptr || globals->midiControlListener.getGlobalActionTarget (action) == nullptr)
        return;

    // The learn targets of the MIDI control listener take their assignments here once
    // the listener offers them.
}

void AppProperties::clearGlobalActionMidiAssignment (int action)
{
    const auto key = getGlobalActionKey (action);
    if (key.isEmpty())
        return;

    auto* file = getPropertiesFile();
    // An assignment is spread over six options that share the action's key as their stem: action 2
    // uses "tunerMidi", "tunerMidiDevice", "tunerMidiData" and so on. They are overwritten with
    // their cleared values, not removed, and saved together once.
    file->setValue (key, juce::String());
    file->setValue (key + "Device", juce::String());
    file->setValue (key + "Data", juce::String());
    file->setValue (key + "Momentary", juce::String());
    file->setValue (key + "Alias", "0");
    file->setValue (key + "ShortMidiMessage", 63472);
    saveSettingsIfNeeded();
}
