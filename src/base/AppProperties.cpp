/*
 * Gives typed access to the stored options through a file pointer that can be exchanged while the
 * program runs. With no options file attached, reads and writes go to an in-memory set instead.
 * Several getters replace values outside their range, and simple setters store one key and save at
 * once, while lists and MIDI assignments are written under the file's lock and saved after it is
 * released. Some setters also update RuntimeFlags or tell the OptionEffects object, if there is
 * one. A customisation file read during construction can switch some features off, and the last
 * part turns the MIDI messages of global actions into integers and back.
 */
#include "base/AppProperties.h"
#include "base/RecordBitDepth.h"
#include "base/XmlFileReader.h"

#include "base/KorvaneNotificationSystem.h"
#include "base/NotificationNames.h"
#include "base/OptionEffects.h"
#include "base/OptionReads.h"
#include "base/PlatformFolders.h"
#include "base/RuntimeFlags.h"
#include "base/UserFolders.h"

namespace
{
// Set once by getAppProperties and cleared by the destructor, so that getInstanceIfCreated can
// look for the store without creating it.
std::atomic<AppProperties*> processStore { nullptr };

// A missing attribute reads as empty text and gives false. " True" and "1" give true, "on" gives
// false.
bool readCustomisationSwitch (const juce::XmlElement& root, const char* name)
{
    // True when the first character after leading white space is 1, t, T, y or Y.
    const auto text = root.getStringAttribute (name).trimStart();
    return text.isNotEmpty() && juce::String ("1tTyY").containsChar (text[0]);
}

juce::String withoutTrailingSeparators (juce::String path)
{
    const auto sep = juce::File::getSeparatorChar();
    // The last remaining character is kept, so the root "/" stays as it is, while "/music//"
    // becomes "/music".
    while (path.length() > 1 && path.getLastCharacter() == sep)
        path = path.dropLastCharacters (1);
    return path;
}

bool isExistingFolder (const juce::String& path)
{
    // The order matters: juce::File expects an absolute path, so empty and relative texts are
    // turned away before one is built.
    return path.isNotEmpty() && juce::File::isAbsolutePath (path) && juce::File (path).isDirectory();
}

// Builds a channel text of count digits. Read as a binary number, its first digit is the highest
// channel, so charAt (0) belongs to channel count - 1 and the last call to channel 0.
juce::String makeBits (int count, std::function<char (int)> charAt)
{
    juce::String s;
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
    detachedFile = std::make_unique<KVOptionsFile> (juce::File(), detachedOptions);

    // Must be set before the first getBool, which reads through this pointer.
    properties = optionsFile != nullptr ? optionsFile : detachedFile.get();

    {
        // The cached flag and the stored option are read and changed under the same lock, so that
        // they can't drift apart.
        const juce::ScopedLock sl (getPropertiesFile()->getLock());
        restrictMoveToVariations = getBool (OptionKeys::restrictMoveToVariations);
    }

    // Without stored options every input is recorded and none is paired, while no output is
    // recorded.
    defaultRecordChannels    = makeBits (256, [] (int) { return '1'; });
    defaultRecordStereo      = makeBits (256, [] (int) { return '0'; });
    defaultRecordChannelsOut = makeBits (256, [] (int) { return '0'; });
    // Odd positions get a 1. Position 255 is channel 0, so the even channels are marked: 0 with 1,
    // 2 with 3 and so on.
    defaultRecordStereoOut   = makeBits (256, [] (int i) { return (i % 2 == 0) ? '0' : '1'; });

    // These values stay in force when there is no usable customisation file: nothing is forbidden.
    customisationLoaded = false;
    customLogo.reset();
    customDisplayName = {};
    allowAutoUpdate = true;
    allowStartupScan = true;
    allowPluginManagement = true;
    hidePluginManager = false;

    // Comes last, because it overwrites the values set just above.
    readCustomisationFile (getCustomisationFile (customisationFolder));
}

AppProperties::~AppProperties()
{
    AppProperties* self = this;
    // Clears the pointer only if it names this object, so destroying another instance leaves the
    // registered one in place. The exchange needs a variable it may write to, hence the copy of
    // this.
    processStore.compare_exchange_strong (self, nullptr);
}

AppProperties* AppProperties::getInstanceIfCreated() noexcept
{
    return processStore.load();
}

AppProperties& getAppProperties()
{
    // Detached until the application object hands it the options file.
    static AppProperties store (nullptr, PlatformFolders::getExecutableFolder());
    // A second static runs the registration exactly once, after the store is complete, even when
    // several threads make the first call together. Later calls don't set the pointer again.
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
    return folder.getChildFile ("options.kvsbo");
}

// A missing file, unreadable XML or another root tag leaves the constructor's values untouched and
// customisationLoaded false.
void AppProperties::readCustomisationFile (const juce::File& file)
{
    if (! file.existsAsFile())
        return;

    auto root = parseXmlFile (file, (juce::int64) 16 << 20);
    if (root == nullptr || ! root->getTagName().equalsIgnoreCase ("KVSBO"))
        return;

    // From here on the file's switches count. One that is absent reads as false: a file without
    // "kvsbou" turns automatic updates off.
    customisationLoaded = true;
    customLogo.reset();

    juce::MemoryBlock logoData;
    // The text must be in MemoryBlock's own base 64 form, which begins with the size and a dot. If
    // it can't be decoded, or holds no valid image, there is no logo, but the other attributes are
    // still read.
    if (root->hasAttribute ("kvsbol") && logoData.fromBase64Encoding (root->getStringAttribute ("kvsbol")))
    {
        auto image = juce::ImageFileFormat::loadFrom (logoData.getData(), logoData.getSize());
        if (image.isValid())
            customLogo = std::make_unique<juce::Image> (image);
    }

    customDisplayName = root->getStringAttribute ("kvsbon", "Korvane");
    allowAutoUpdate = readCustomisationSwitch (*root, "kvsbou");
    allowStartupScan = readCustomisationSwitch (*root, "kvsboaus");
    allowPluginManagement = readCustomisationSwitch (*root, "kvsbomps");
    hidePluginManager = readCustomisationSwitch (*root, "kvsbopmh");
}

//==============================================================================
void AppProperties::setPropertiesFile (KVOptionsFile* newFile)
{
    // The store doesn't own the file, so its owner must call detachFrom before deleting it. Null
    // goes back to the in-memory options.
    properties = newFile != nullptr ? newFile : detachedFile.get();

    const juce::ScopedLock sl (getPropertiesFile()->getLock());
    // The cached copy still holds the previous file's value and has to be read again.
    restrictMoveToVariations = getBool (OptionKeys::restrictMoveToVariations);
}

void AppProperties::setEffects (OptionEffects* newEffects) noexcept
{
    // May be null and isn't owned; each use loads the pointer once and tests it.
    effects = newEffects;
}

void AppProperties::detachFrom (KVOptionsFile* closingFile)
{
    KVOptionsFile* expected = closingFile;
    // Falls back to the in-memory options only if the closing file is still the current one. If
    // another file was attached in the meantime, it stays.
    properties.compare_exchange_strong (expected, detachedFile.get());
}

bool AppProperties::saveSettingsIfNeeded()
{
    return getPropertiesFile()->saveIfNeeded();
}

// Removes the keys made of the prefix and a decimal number. With the prefix "lib", "lib0" and
// "lib12" go, while "lib" and "libName" stay. Callers may already hold the lock, since a
// juce::CriticalSection can be entered again by the same thread.
void AppProperties::removeNumberedKeys (const juce::String& prefix)
{
    auto* file = getPropertiesFile();
    const juce::ScopedLock sl (file->getLock());

    // A copy of the keys, because removeValue changes the set they come from.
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
bool AppProperties::getBool (const char* key) const
{
    return OptionKeys::readBool (*getPropertiesFile(), key);
}

int AppProperties::getInt (const char* key) const
{
    return OptionKeys::readInt (*getPropertiesFile(), key);
}

double AppProperties::getDouble (const char* key) const
{
    return OptionKeys::readReal (*getPropertiesFile(), key);
}

juce::String AppProperties::getString (const char* key) const
{
    return OptionKeys::readText (*getPropertiesFile(), key);
}

// Simple setters go through here, so that a change is offered for saving at once and doesn't wait
// for shut-down.
void AppProperties::storeAndSave (const char* key, const juce::var& value)
{
    getPropertiesFile()->setValue (key, value);
    saveSettingsIfNeeded();
}

//==============================================================================
// Start-up and general
bool AppProperties::getAutoLoadLastGIG() const      { return getBool (OptionKeys::autoLoadLastGIG); }
bool AppProperties::getOpenTemplateDialog() const   { return getBool (OptionKeys::openTemplateDialog); }

bool AppProperties::getScanPluginsOnStart() const
{
    // A customisation can only forbid the scan; when it allows it, the stored option decides.
    if (customisationLoaded && ! allowStartupScan)
        return false;
    return getBool (OptionKeys::scanPluginsOnStart);
}

bool AppProperties::getAutoUpdate() const
{
    // The same rule as for the start-up scan: a forbidden update wins over the stored option.
    if (customisationLoaded && ! allowAutoUpdate)
        return false;
    return getBool (OptionKeys::autoUpdate);
}

void AppProperties::setAutoUpdate (bool v)          { storeAndSave (OptionKeys::autoUpdate, v); }

int AppProperties::getOpenMode() const
{
    const int mode = getInt (OptionKeys::openMode);
    // Keeps the mode within 1 to 4: 0 and negative values become 1, while 5 and above become 4.
    return mode <= 0 ? 1 : (mode >= 5 ? 4 : mode);
}

void AppProperties::setLastMode (int v)                  { storeAndSave (OptionKeys::lastMode, v); }
bool AppProperties::getSwitchToLastRackspace() const     { return getBool (OptionKeys::switchToLastRackspace); }
void AppProperties::setSwitchToLastRackspace (bool v)    { storeAndSave (OptionKeys::switchToLastRackspace, v); }
bool AppProperties::getNoCrashRep() const                { return getBool (OptionKeys::noCrashRep); }
double AppProperties::getStartupVol() const              { return getDouble (OptionKeys::startupVol); }
bool AppProperties::getNoPrompts() const                 { return getBool (OptionKeys::noPrompts); }
bool AppProperties::getFullScreen() const                { return getBool (OptionKeys::fullScreen); }
bool AppProperties::getHippyMode() const                 { return getBool (OptionKeys::hippyMode); }
void AppProperties::setHippyMode (bool v)                { storeAndSave (OptionKeys::hippyMode, v); }

juce::String AppProperties::getRackspaceExportFolder() const
{
    const auto stored = getString (OptionKeys::rackspaceExportFolder);
    // Only an empty text is replaced; a stored folder is returned without checking that it exists.
    return stored.isEmpty() ? PlatformFolders::getUserDocumentsFolder().getFullPathName() : stored;
}

void AppProperties::setRackspaceExportFolder (const juce::String& v)   { storeAndSave (OptionKeys::rackspaceExportFolder, v); }

juce::String AppProperties::getDefaultDocumentsFolder() const
{
    auto path = withoutTrailingSeparators (getString (OptionKeys::DefaultDocumentsFolder).trim());

    // An unusable stored path is replaced for this call only. The option isn't rewritten, so a
    // folder that was away for a while is used again once it is back.
    if (path.isEmpty() || ! juce::File::isAbsolutePath (path) || ! juce::File (path).isDirectory())
    {
        path = juce::File::createLegalPathName (PlatformFolders::getUserDocumentsFolder().getChildFile ("Korvane").getFullPathName());
        // The caller gets a path whose folder has just been asked for, so that it can write there
        // on a first run.
        juce::File (path).createDirectory();
    }

    return path;
}

void AppProperties::setDefaultDocumentsFolder (const juce::String& path)
{
    storeAndSave (OptionKeys::DefaultDocumentsFolder, withoutTrailingSeparators (path));
}

juce::String AppProperties::getCachedAudioFolder() const
{
    const auto stored = getString (OptionKeys::cachedAudioFolder);
    // A stored folder that doesn't exist gives way to the default one, but stays in the options.
    if (isExistingFolder (stored))
        return stored;
    return getCachedAudioFilesFolder();
}

void AppProperties::setCachedAudioFolder (const juce::String& path)   { storeAndSave (OptionKeys::cachedAudioFolder, path); }

juce::String AppProperties::getRecordFolder() const
{
    return getRecordingsFolderFor (getString (OptionKeys::recordFolder));
}

void AppProperties::setRecordFolder (const juce::String& path)        { storeAndSave (OptionKeys::recordFolder, path); }

juce::String AppProperties::getChordFolder() const
{
    const auto stored = withoutTrailingSeparators (getString (OptionKeys::chordFolder));
    if (isExistingFolder (stored))
        return stored;
    // The default is only put together as text; unlike the documents folder, it isn't created
    // here.
    return PlatformFolders::getUserDocumentsFolder().getFullPathName() + juce::File::getSeparatorString() + "Song Lyrics-Chords";
}

void AppProperties::setChordFolder (const juce::String& path)
{
    storeAndSave (OptionKeys::chordFolder, withoutTrailingSeparators (path));
}

//==============================================================================
juce::StringArray AppProperties::getNumberedValues (const juce::String& prefix) const
{
    auto* file = getPropertiesFile();
    const juce::ScopedLock sl (file->getLock());

    juce::StringArray values;
    // Counts up from 0 and stops at the first missing number: with 0, 1 and 3 stored, two values
    // come back. Lists must therefore be written from 0 without gaps. The lock keeps a writer from
    // changing the list between two steps.
    for (int i = 0;; ++i)
    {
        const auto key = prefix + juce::String (i);
        if (! file->containsKey (key))
            break;
        values.add (file->getValue (key));
    }
    return values;
}

void AppProperties::getKnownExtensionLibraries (juce::StringArray& names) const
{
    // Appends to the caller's array; what it already holds stays.
    names.addArray (getNumberedValues (OptionKeys::thirdPartyExistsLibraryindex_));
}

void AppProperties::setKnownExtensionLibraries (const juce::StringArray& names)
{
    auto* file = getPropertiesFile();
    {
        const juce::ScopedLock sl (file->getLock());
        // The old entries go first. Writing two names over five would otherwise leave numbers 2 to
        // 4, which follow on directly and would be read as part of the new list. Removal and
        // writing share one lock, so no reader that takes it sees a half-written list.
        removeNumberedKeys (OptionKeys::thirdPartyExistsLibraryindex_);
        for (int i = 0; i < names.size(); ++i)
            file->setValue (OptionKeys::thirdPartyExistsLibraryindex_ + juce::String (i), names[i]);
    }
    saveSettingsIfNeeded();
}

bool AppProperties::setEnabledExtensionLibraries (const juce::StringArray& names)
{
    // Takes out the old list and saves, so a shorter new list can't pick up old entries at its
    // end.
    clearEnabledExtensionLibraries();

    auto* file = getPropertiesFile();
    {
        const juce::ScopedLock sl (file->getLock());
        for (int i = 0; i < names.size(); ++i)
            file->setValue (OptionKeys::thirdPartyEnabledLibraryindex_ + juce::String (i), names[i]);
    }
    // Reports only this last save; the result of the one made while clearing isn't passed on.
    return saveSettingsIfNeeded();
}

void AppProperties::clearEnabledExtensionLibraries()
{
    // Every numbered key goes, also those beyond a gap: a stale entry left behind a gap
    // would come back into the list as soon as a longer list fills the gap again, and
    // enable a library the performer never chose.
    removeNumberedKeys (OptionKeys::thirdPartyEnabledLibraryindex_);
    saveSettingsIfNeeded();
}

bool AppProperties::isExtensionLibraryEnabled (const juce::String& name) const
{
    // The comparison is case-sensitive, so the name must be spelled as it was stored.
    return getNumberedValues (OptionKeys::thirdPartyEnabledLibraryindex_).contains (name);
}

//==============================================================================
// Display and windows
bool AppProperties::getDisableAllTooltips() const { return getBool (OptionKeys::disableAllTooktips); }

void AppProperties::setDisableAllTooltips (bool v)
{
    getPropertiesFile()->setValue (OptionKeys::disableAllTooktips, v);
    // The flag mirrors the option, so both have to change together.
    RuntimeFlags::tooltipsDisabled = v;
    saveSettingsIfNeeded();
}

int AppProperties::getTooltipDelay() const           { return getInt (OptionKeys::tooltipDelay); }
// The limits apply on writing: 100 is stored as 400 and 9000 as 4000. The getter returns whatever
// the file holds.
void AppProperties::setTooltipDelay (int v)          { storeAndSave (OptionKeys::tooltipDelay, juce::jlimit (400, 4000, v)); }
bool AppProperties::getShowPluginInfoOnMouseOver() const { return getBool (OptionKeys::showPluginInfoOnMouseOver); }
bool AppProperties::getShowParameterNumbers() const  { return getBool (OptionKeys::showParameterNumbers); }
bool AppProperties::getAllowNonSystemFonts() const   { return getBool (OptionKeys::allowNonSystemFonts); }
bool AppProperties::getUseDialpadEditor() const      { return getBool (OptionKeys::UseDialpadEditor); }

int AppProperties::getMaxChannelsDisplay() const
{
    const int v = getInt (OptionKeys::maxChannelsDisplay);
    // Values below 2 count as unset and give 32, whereas the setter raises them to 2: a 1 in the
    // file reads as 32, but setting 1 stores 2.
    return v < 2 ? 32 : v;
}

void AppProperties::setMaxChannelsDisplay (int v)    { storeAndSave (OptionKeys::maxChannelsDisplay, juce::jlimit (2, 256, v)); }
bool AppProperties::getAlwaysShowWidgetGroup() const { return getBool (OptionKeys::alwaysShowWidgetGroup); }

// One switch drives two options; both get the same value before the single save.
void AppProperties::setAlwaysShowWidgetAndRadioGroup (bool v)
{
    getPropertiesFile()->setValue (OptionKeys::alwaysShowWidgetGroup, v);
    getPropertiesFile()->setValue (OptionKeys::alwaysShowRadioGroup, v);
    saveSettingsIfNeeded();
}

bool AppProperties::getAlwaysShowLockedWidgets() const { return getBool (OptionKeys::alwaysShowLockedWidgets); }
bool AppProperties::getExcludeLabelWidgetsFromLockIndication() const { return getBool (OptionKeys::excludeLabelWidgetsFromLockIndication); }

void AppProperties::setTreeHeight (const char* key, int height, const char* message)
{
    // A height outside 12 to 48 is ignored, not clamped: 50 leaves the old height in place and
    // sends no message.
    if (height < 12 || height > 48)
        return;

    storeAndSave (key, height);

    // Sent after the new height is stored, so that a listener reading the option gets the new
    // value. There may be no broadcaster.
    if (auto* broadcaster = KorvaneNotificationSystem::getGlobalsBroadcaster())
        broadcaster->sendActionMessage (message);
}

int AppProperties::getRackspaceTreeHeight() const    { return getInt (OptionKeys::rackspaceTreeHeight); }
// Rackspace and variation heights share one message, and song and song part heights share another,
// so listeners can't tell from it which of the two has changed.
void AppProperties::setRackspaceTreeHeight (int v)   { setTreeHeight (OptionKeys::rackspaceTreeHeight, v, NotificationNames::rackSpaceModified); }
int AppProperties::getVariationTreeHeight() const    { return getInt (OptionKeys::variationTreeHeight); }
void AppProperties::setVariationTreeHeight (int v)   { setTreeHeight (OptionKeys::variationTreeHeight, v, NotificationNames::rackSpaceModified); }
int AppProperties::getSongTreeHeight() const         { return getInt (OptionKeys::songTreeHeight); }
void AppProperties::setSongTreeHeight (int v)        { setTreeHeight (OptionKeys::songTreeHeight, v, NotificationNames::setlistChanged); }
int AppProperties::getSongPartTreeHeight() const     { return getInt (OptionKeys::songPartTreeHeight); }
void AppProperties::setSongPartTreeHeight (int v)    { setTreeHeight (OptionKeys::songPartTreeHeight, v, NotificationNames::setlistChanged); }
void AppProperties::setPluginsInUseViewerHeaderState (const juce::String& v) { storeAndSave (OptionKeys::PluginsInUseViewerHeaderState, v); }
void AppProperties::setPluginManagerHeaderState (const juce::String& v)      { storeAndSave (OptionKeys::PluginManagerHeaderState, v); }

//==============================================================================
// Plug-ins, rackspaces and variations
bool AppProperties::getKeepPluginWinOnTop() const        { return getBool (OptionKeys::keepPluginWinOnTop); }
bool AppProperties::getClosePluginsAutomatically() const { return getBool (OptionKeys::closePluginsAutomatically); }
bool AppProperties::getAutoOpenPluginUI() const          { return getBool (OptionKeys::autoOpenPluginUI); }
bool AppProperties::getDynamicLoading() const            { return getBool (OptionKeys::dynamicLoading); }
int AppProperties::getDynamicMaxRackspaces() const       { return getInt (OptionKeys::dynamicMaxRackspaces); }
bool AppProperties::getAutoAssignPC() const              { return getBool (OptionKeys::autoAssignPC); }

void AppProperties::setRestrictMoveToVariations (bool v)
{
    auto* file = getPropertiesFile();
    {
        // The cached copy and the option change under one lock, the same one under which
        // setPropertiesFile reads the flag again.
        const juce::ScopedLock sl (file->getLock());
        restrictMoveToVariations = v;
        file->setValue (OptionKeys::restrictMoveToVariations, v);
    }
    saveSettingsIfNeeded();
}

//==============================================================================
// MIDI and program changes
bool AppProperties::getZeroBasedPC() const { return getBool (OptionKeys::zeroBasedPC); }

void AppProperties::setProgramBankNumber (int bank)
{
    getPropertiesFile()->setValue (OptionKeys::ProgramBankNumber, bank);
    RuntimeFlags::programBankNumber = bank;

    // Told after the option and the flag have changed, so that the new bank can already be read
    // from both during the call.
    if (auto* e = effects.load())
        e->programBankChanged (bank);

    saveSettingsIfNeeded();
}

void AppProperties::setAcceptAnyPCMessages (bool v)
{
    // Here the effect comes before the option is stored, so during the call the file still holds
    // the old value; the new one has to be taken from the argument.
    if (auto* e = effects.load())
        e->acceptAnyProgramChangeChanged (v);

    storeAndSave (OptionKeys::acceptAnyPCMessages, v);
}

void AppProperties::setSongSelectToProgramChange (bool enabled, int channel)
{
    // An invalid channel becomes 1 and isn't moved to the nearest valid one: 17 gives 1, not 16.
    // This is done first, so that the effect and the file get the same channel.
    if (channel < 1 || channel > 16)
        channel = 1;

    if (auto* e = effects.load())
        e->songSelectToProgramChangeChanged (enabled, channel);

    getPropertiesFile()->setValue (OptionKeys::songSelectToProgramChange, enabled);
    getPropertiesFile()->setValue (OptionKeys::songSelectToProgramChangeMidiChannel, channel);
    saveSettingsIfNeeded();
}

void AppProperties::removeAllowedPCDevice (const juce::String& deviceName)
{
    // The effects object holds the list of devices. It has to drop the name first, because the
    // save below writes out the list as it then stands.
    if (auto* e = effects.load())
        e->allowedProgramChangeDeviceRemoved (deviceName);

    saveAllowedPCDevices();
}

void AppProperties::saveAllowedPCDevices()
{
    juce::XmlElement document ("ALLOWED_MIDI_PC_DEV");

    // Each allowed device becomes one DEVICE element. Without an effects object the document is
    // stored with no devices.
    if (auto* e = effects.load())
        for (auto& name : e->getAllowedProgramChangeDevices())
            document.createNewChildElement ("DEVICE")->setAttribute ("name", name);

    getPropertiesFile()->setValue (OptionKeys::acceptPCFrom, &document);
    saveSettingsIfNeeded();
}

bool AppProperties::getSetlistAlwaysMidi() const { return getBool (OptionKeys::setlistAlwaysMidi); }

//==============================================================================
// OSC
bool AppProperties::getOSCEnabled() const { return getBool (OptionKeys::OSCEnabled); }

void AppProperties::setOSCEnabled (bool v)
{
    getPropertiesFile()->setValue (OptionKeys::OSCEnabled, v);
    // Changed along with the option, so that code looking at the flag sees the new state at once.
    RuntimeFlags::oscEnabled = v;
    saveSettingsIfNeeded();
}

bool AppProperties::getOSCEnableTxRackspacesAndSongs() const { return getBool (OptionKeys::OSCEnableTxRackspacesAndSongs); }
bool AppProperties::getOSCEnableRxRackspacesAndSongs() const { return getBool (OptionKeys::OSCEnableRxRackspacesAndSongs); }
int AppProperties::getOSCRackspaceListeningPort() const      { return getInt (OptionKeys::OSCRackspaceListeningPort); }
juce::String AppProperties::getOSCRemoteClientIPAddress() const { return getString (OptionKeys::OSCRemoteClientIPAddress); }
void AppProperties::setOSCRemoteClientIPAddress (const juce::String& v) { storeAndSave (OptionKeys::OSCRemoteClientIPAddress, v); }
int AppProperties::getOSCRemoteClientListeningPort() const   { return getInt (OptionKeys::OSCRemoteClientListeningPort); }
void AppProperties::setOSCRemoteClientListeningPort (int v)  { storeAndSave (OptionKeys::OSCRemoteClientListeningPort, v); }
bool AppProperties::getOSCRemoteClientIsLemur() const        { return getBool (OptionKeys::OSCRemoteClientIsLemur); }
juce::String AppProperties::getOSCRemoteTargetName() const   { return getString (OptionKeys::OSCRemoteTargetName); }
void AppProperties::setOSCRemoteTargetName (const juce::String& v) { storeAndSave (OptionKeys::OSCRemoteTargetName, v); }
bool AppProperties::getMidiInOSCPatchbayAllowed() const      { return getBool (OptionKeys::MidiInOSCPatchbayAllowed); }
void AppProperties::setMidiInOSCPatchbayAllowed (bool v)     { storeAndSave (OptionKeys::MidiInOSCPatchbayAllowed, v); }
bool AppProperties::getWidgetDirectOSCAllowed() const        { return getBool (OptionKeys::WidgetDirectOSCAllowed); }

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
    const int v = getInt (OptionKeys::songPartsPerRow);
    // Anything outside 3 to 8 gives the default 5, not the nearest limit: 9 reads as 5, not 8.
    return (v < 3 || v > 8) ? 5 : v;
}

int AppProperties::getSongPartRows() const
{
    const int v = getInt (OptionKeys::songPartRows);
    // 0 is a valid number of rows; only values below 0 or above 3 are replaced by 1.
    return (v < 0 || v > 3) ? 1 : v;
}

bool AppProperties::getSongPartsInverted() const     { return getBool (OptionKeys::songPartsInverted); }
bool AppProperties::getSongPartSwitchingOnly() const { return getBool (OptionKeys::songPartSwitchingOnly); }

juce::String AppProperties::getDefaultParts() const
{
    const auto v = getString (OptionKeys::defaultParts);
    // Text made only of white space counts as empty. Other text is returned untrimmed, just as it
    // was stored.
    return v.trim().isEmpty() ? juce::String ("Part 1") : v;
}

void AppProperties::setDefaultParts (const juce::String& v)   { storeAndSave (OptionKeys::defaultParts, v); }
juce::String AppProperties::getSongMidiOutDev() const         { return getString (OptionKeys::songMidiOutDev); }
void AppProperties::setSongMidiOutDev (const juce::String& v) { storeAndSave (OptionKeys::songMidiOutDev, v); }

int AppProperties::getSongMidiOutCh() const
{
    const int v = getInt (OptionKeys::songMidiOutCh);
    // MIDI channels count from 1 here; a value outside 1 to 16 reads as channel 1.
    return (v < 1 || v > 16) ? 1 : v;
}

bool AppProperties::getCpStayOnTop() const  { return getBool (OptionKeys::cpStayOnTop); }
bool AppProperties::getCpAutoFitImg() const { return getBool (OptionKeys::cpAutoFitImg); }

//==============================================================================
// Audio, recording, metronome, tuner and tempo
void AppProperties::saveAudioDeviceState()
{
    // Owned here until the call below has turned it into text. With no effects object, or no state
    // from it, the option becomes empty.
    std::unique_ptr<juce::XmlElement> xml;

    if (auto* e = effects.load())
        xml = e->createAudioDeviceState();

    setAudioDeviceState (xml.get());
}

void AppProperties::setAudioDeviceState (const juce::XmlElement* state)
{
    storeAndSave (OptionKeys::audioDeviceState,
                  state != nullptr ? state->toString (juce::XmlElement::TextFormat().singleLine()) : juce::String());
}

// As recordings are written (usableRecordBitDepth).
int AppProperties::getRecordBitDepth() const       { return usableRecordBitDepth (getInt (OptionKeys::recordBitDepth)); }
// Reads a binary number whose rightmost digit is channel 0: "101" sets channels 0 and 2.
juce::BigInteger AppProperties::parseChannelSet (const juce::String& text)
{
    juce::BigInteger channels;
    channels.parseString (text, 2);
    return channels;
}

juce::String AppProperties::channelSetToText (const juce::BigInteger& channels)
{
    // An empty set is written as "0", so the stored text has at least one digit.
    return channels.isZero() ? juce::String ("0") : channels.toString (2);
}

juce::BigInteger AppProperties::getMetronomeChannels() const
{
    return parseChannelSet (getString (OptionKeys::metronomeChannels));
}

void AppProperties::setMetronomeChannels (const juce::BigInteger& channels)
{
    storeAndSave (OptionKeys::metronomeChannels, channelSetToText (channels));
}

namespace
{
juce::BigInteger readRecordingSet (const AppProperties& store, const char* key, const juce::String& defaultText)
{
    // The default applies only while the key is missing. A stored "0" is a real choice of no
    // channels and isn't replaced by it.
    auto text = store.getPropertiesFile()->getValue (key, defaultText);

    // An over-long text loses its first digit and keeps the next 256.
    if (text.length() > 256)
        text = text.substring (1, 257);

    return AppProperties::parseChannelSet (text);
}
} // namespace

juce::BigInteger AppProperties::getRecordChannels (bool outputs) const
{
    return outputs ? readRecordingSet (*this, OptionKeys::recordChannelsOut, defaultRecordChannelsOut)
                   : readRecordingSet (*this, OptionKeys::recordChannels, defaultRecordChannels);
}

void AppProperties::setRecordChannels (const juce::BigInteger& channels, bool outputs)
{
    // The text runs only as far as the highest set channel. Channels are counted from the right,
    // so leaving out leading zeros moves none of them.
    storeAndSave (outputs ? OptionKeys::recordChannelsOut : OptionKeys::recordChannels, channelSetToText (channels));
}

bool AppProperties::isRecordStereoPair (int channel, bool outputs) const
{
    const auto pairs = outputs ? readRecordingSet (*this, OptionKeys::recordStereoOut, defaultRecordStereoOut)
                               : readRecordingSet (*this, OptionKeys::recordStereo, defaultRecordStereo);
    // A negative channel, or one above the highest marked bit, is no pair. With nothing marked the
    // highest bit is -1, so every channel gives false.
    return channel >= 0 && channel <= pairs.getHighestBit() && pairs[channel];
}

void AppProperties::setRecordStereoPair (int channel, bool stereo, bool outputs)
{
    const auto* key = outputs ? OptionKeys::recordStereoOut : OptionKeys::recordStereo;
    // The option holds all pairs in one text, so the whole set is read, one bit is changed and
    // everything is written back. If nothing is stored yet, the defaults become the stored set.
    auto pairs = readRecordingSet (*this, key, outputs ? defaultRecordStereoOut : defaultRecordStereo);

    // A negative channel changes no bit, but the set is still stored.
    if (channel >= 0)
        pairs.setBit (channel, stereo);

    storeAndSave (key, channelSetToText (pairs));
}

bool AppProperties::getRecordMIDI() const          { return getBool (OptionKeys::recordMIDI); }
bool AppProperties::getMetronomeActive() const     { return getBool (OptionKeys::metronomeActive); }
int AppProperties::getMetronomeVolume() const      { return getInt (OptionKeys::metronomeVolume); }
juce::String AppProperties::getMetronomeBeatFile() const   { return getString (OptionKeys::metronomeBeatFile); }
void AppProperties::setMetronomeBeatFile (const juce::String& v)   { storeAndSave (OptionKeys::metronomeBeatFile, v); }
juce::String AppProperties::getMetronomeAccentFile() const { return getString (OptionKeys::metronomeAccentFile); }
void AppProperties::setMetronomeAccentFile (const juce::String& v) { storeAndSave (OptionKeys::metronomeAccentFile, v); }
bool AppProperties::getSyncStartStopLink() const   { return getBool (OptionKeys::syncStartStopLink); }

//==============================================================================
// Scripting and auto sampler
void AppProperties::setScriptEditorFont (const juce::String& typefaceName, int fontHeight, int styleFlags)
{
    auto* file = getPropertiesFile();
    // Name, height and style belong together: three writes, then a single save.
    file->setValue (OptionKeys::ScriptEditorFontName, typefaceName);
    file->setValue (OptionKeys::ScriptEditorFontHeight, fontHeight);
    file->setValue (OptionKeys::ScriptEditorFontStyle, styleFlags);
    saveSettingsIfNeeded();
}

void AppProperties::setDecentSamplerTemplateFilename (const juce::String& v) { storeAndSave (OptionKeys::decentSamplerTemplateFilename, v); }
void AppProperties::setDecentSamplerPresetFilename (const juce::String& v)   { storeAndSave (OptionKeys::decentSamplerPresetFilename, v); }

//==============================================================================
// Global-action MIDI assignments
juce::String getGlobalActionKey (int action)
{
    // The position in this list is the action's number. Moving an entry would attach assignments
    // already stored to a different action.
    static const char* const keys[] = { "variationMidiDown", "variationMidiUp", "tunerMidi", "tapTempoMidi",
                                        "playStopMidi", "panicMidi", "masterFaderMidi", "variationDirectAccess",
                                        "rackspacePrev", "rackspaceNext", "songNext", "songPrev",
                                        "songPartNext", "songPartPrev", "takeSnapshotMidi" };
    if (action >= 0 && action <= 14)
        return keys[action];
    if (action >= 15 && action <= 38)
        return "songPart" + juce::String (action - 14);
    // Actions 15 to 38 were handled above as numbered song parts: 15 gives "songPart1" and 38
    // gives "songPart24".
    return {};
}

const std::vector<int>& AppProperties::getGlobalActionOrder()
{
    static const std::vector<int> order = []
    {
        // The first ten actions in an order of their own, then 10 to 38 as they come, so that each
        // of the 39 actions appears once. A new action has to be added here as well as in
        // getGlobalActionKey.
        std::vector<int> o { 0, 1, 7, 9, 8, 2, 3, 6, 4, 5 };
        for (int i = 10; i <= 38; ++i)
            o.push_back (i);
        return o;
    }();
    return order;
}

namespace
{
// The empty system exclusive message, which stands for "no message".
constexpr int emptyMessageCode = 0xf7f0;

// The length the MIDI standard gives a message starting with this byte (a data byte
// counts as the status byte 80 hexadecimal above it).
int messageLengthFromStatus (int status)
{
    // Sets the top bit, so that a data byte is treated as a status too: 10 hexadecimal becomes 90
    // and gives 3.
    status = (status & 0xff) | 0x80;
    // Status 95 (a note on) gives 3, C5 (a program change) gives 2 further down, and F8 (the
    // clock) falls through to 1.
    if (status < 0xc0 || (status >= 0xe0 && status < 0xf0) || status == 0xf2)
        return 3;
    if (status < 0xe0 || status == 0xf1 || status == 0xf3)
        return 2;
    return 1;
}

juce::MidiMessage messageFromBytes (const juce::uint8* bytes, int length)
{
    return juce::MidiMessage (bytes, length, 0.0);
}

// Reads the digits at the start and stops at the first other character: "12ab" gives 12, while
// empty text and "-3" give 0. A number too large for 64 bits gives the largest value instead of
// wrapping round.
juce::uint64 readLeadingUnsigned (const juce::String& text)
{
    juce::uint64 value = 0;
    for (auto p = text.getCharPointer(); p.isDigit(); ++p)
    {
        const auto digit = (juce::uint64) (*p - '0');
        // Asks whether value * 10 + digit would pass the maximum, without working it out. At
        // 1844674407370955161 a further 5 still fits exactly, but a 6 doesn't.
        if (value > (std::numeric_limits<juce::uint64>::max() - digit) / 10)
            return std::numeric_limits<juce::uint64>::max();
        value = value * 10 + digit;
    }
    return value;
}
} // namespace

int packShortMidiMessage (const juce::MidiMessage& message)
{
    const auto* raw = message.getRawData();
    const int size = message.getRawDataSize();

    // Also keeps system exclusive messages out, as they don't fit the three bytes of the packed
    // form.
    if (size <= 0 || raw[0] == 0xf0)
        return emptyMessageCode;

    int packed = 0;
    // The first byte goes into the lowest eight bits: 90 3C 64 becomes 643C90 hexadecimal. Three
    // bytes fill only 24 bits, so the result is never negative.
    for (int i = 0; i < juce::jmin (size, 3); ++i)
        packed |= (int) raw[i] << (8 * i);
    return packed;
}

juce::MidiMessage unpackShortMidiMessage (int packed)
{
    // 0 (what an unreadable value reads as) and the empty system exclusive code both
    // mean that nothing is assigned.
    const int status = packed & 0xff;
    if (packed <= 0 || status == 0xf0)
        return juce::MidiMessage (0xf0, 0xf7);

    // The reverse of the packing: 643C90 gives 90, 3C and 64. The length has to come from the
    // status, because a zero byte at the end looks the same as one that isn't there: 05C0 is the
    // two-byte message C0 05.
    const juce::uint8 bytes[] = { (juce::uint8) status, (juce::uint8) ((packed >> 8) & 0xff), (juce::uint8) ((packed >> 16) & 0xff) };
    return messageFromBytes (bytes, messageLengthFromStatus (status));
}

GlobalActionMidiAssignment readGlobalActionMidiAssignment (const AppProperties& store, int action)
{
    GlobalActionMidiAssignment result;

    // An unknown action returns the assignment as it was constructed, without touching the file.
    const auto key = getGlobalActionKey (action);
    if (key.isEmpty())
        return result;

    auto* file = store.getPropertiesFile();
    // An assignment is spread over six keys. The writers hold the same lock, so values from two
    // different assignments can't be mixed.
    const juce::ScopedLock sl (file->getLock());

    result.identity = file->getValue (key);
    result.device = file->getValue (key + "Device");
    result.data = file->getIntValue (key + "Data", 0);

    // The presence of the key decides, not its value. A cleared assignment keeps the key with the
    // empty code, so it doesn't fall back to the older form below.
    if (file->containsKey (key + "ShortMidiMessage"))
    {
        result.message = unpackShortMidiMessage (file->getIntValue (key + "ShortMidiMessage", emptyMessageCode));
    }
    else
    {
        // Files written before the whole message was kept hold only its control key.
        const int data = result.data;

        // The low byte is the status and the next one the first data byte: 07B0 hexadecimal gives
        // B0 07 00. A value of 0 or less leaves the message as constructed.
        if (data > 0)
        {
            const int length = messageLengthFromStatus (data & 0xff);
            const juce::uint8 bytes[] = { (juce::uint8) (data & 0xff), (juce::uint8) ((data >> 8) & 0x7f), 0 };
            result.message = messageFromBytes (bytes, length);

            // The identity text says whether the assignment was a note. The leading space in the
            // search means that something must stand before the words.
            const auto lower = result.identity.toLowerCase();
            const bool noteOn = lower.contains (" note on");
            if (noteOn || lower.contains (" note off"))
            {
                const int oldStatus = data & 0xff;
                // A status from F0 upwards carries no channel, so its low four bits mustn't be
                // taken for one; the first channel is used.
                const int channelNibble = oldStatus >= 0xf0 ? 0 : (oldStatus & 0x0f);
                // Rebuilds the note from the text's kind and the old channel and number: 3C95 with
                // " note off" gives 85 3C. The velocity is fixed at 64, because a note on with
                // velocity 0 would count as a note off.
                result.message = juce::MidiMessage ((noteOn ? 0x90 : 0x80) | channelNibble, (data >> 8) & 0x7f, 64);
            }
        }
    }

    result.momentary = file->getBoolValue (key + "Momentary", false);
    // Read as text, because the alias uses all 64 bits without a sign and getIntValue would be too
    // narrow.
    result.alias = readLeadingUnsigned (file->getValue (key + "Alias", "0"));
    return result;
}

void AppProperties::saveGlobalActionMidiAssignment (int action, const GlobalActionMidiAssignment& assignment)
{
    const auto key = getGlobalActionKey (action);
    // An unknown action stores nothing and triggers no save.
    if (key.isEmpty())
        return;

    auto* file = getPropertiesFile();
    {
        const juce::ScopedLock sl (file->getLock());
        file->setValue (key, assignment.identity);
        file->setValue (key + "Device", assignment.device);
        file->setValue (key + "Data", assignment.data);
        file->setValue (key + "Momentary", assignment.momentary);
        // Written as decimal text, the form readLeadingUnsigned takes in again.
        file->setValue (key + "Alias", juce::String (assignment.alias));
        // Writing this key marks the assignment as one with a whole message, so reading it no
        // longer depends on the data value or the identity text.
        file->setValue (key + "ShortMidiMessage", packShortMidiMessage (assignment.message));
    }
    saveSettingsIfNeeded();
}

void AppProperties::clearGlobalActionMidiAssignment (int action)
{
    const auto key = getGlobalActionKey (action);
    if (key.isEmpty())
        return;

    auto* file = getPropertiesFile();
    {
        const juce::ScopedLock sl (file->getLock());
        // The keys stay in the file with empty values instead of being removed; an empty data
        // value reads back as 0.
        file->setValue (key, juce::String());
        file->setValue (key + "Device", juce::String());
        file->setValue (key + "Data", juce::String());
        file->setValue (key + "Momentary", juce::String());
        file->setValue (key + "Alias", "0");
        // Has to be a present key with the empty code. If it were missing, reading would try to
        // rebuild a message from the data value.
        file->setValue (key + "ShortMidiMessage", emptyMessageCode);
    }
    saveSettingsIfNeeded();
}
