/*
 * Holds the fixed table of main-window commands and answers questions about them from a snapshot
 * of state words. Each entry joins an identifier to a name, a description, default keys and a rule
 * that decides from the words whether the command is active. The lookups go through find(), and
 * fillInfo() combines name, keys and rule into the record JUCE's command manager works with.
 * Nothing here performs a command or remembers state: the same words give the same answers, so
 * callers pass fresh words whenever the state changes.
 */
#include "mainwindow/MainWindowCommands.h"

namespace
{
using W = MainWindowCommands::StateWords;

// The text character is 0 in these helpers, which JUCE treats as "match any", so a press is
// compared by key code and modifiers alone.
juce::KeyPress ctrl (int key)         { return juce::KeyPress (key, juce::ModifierKeys::ctrlModifier, 0); }
juce::KeyPress shift (int key)        { return juce::KeyPress (key, juce::ModifierKeys::shiftModifier, 0); }
juce::KeyPress ctrl_shift (int key)   { return juce::KeyPress (key, juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, 0); }

// The modifiers must match as a whole: Ctrl+Alt+W does not answer to Ctrl+W, which is a separate
// command in the table.
juce::KeyPress ctrl_alt (int key)     { return juce::KeyPress (key, juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier, 0); }

// The rules of the "active" column. "rackspace" is the current rackspace, never the
// global one.
bool always (const W&)                    { return true; }
// Stays true while the global rackspace is selected, provided there is a current one. Rules that
// must exclude that case test globalSelected as well.
bool rackspace (const W& w)               { return w.rackspace; }
bool anyRackspace (const W& w)            { return w.rackspaceCount > 0; }
// With no current rackspace, selecting the global one is enough only if the gig really has it:
// globalSelected true and gigHasGlobalRackspace false gives false here, but true in
// rackspaceOrGlobalSelected().
bool rackspaceOrGlobal (const W& w)       { return w.rackspace || (w.globalSelected && w.gigHasGlobalRackspace); }
bool rackspaceOrGlobalSelected (const W& w) { return w.rackspace || w.globalSelected; }
bool rackspaceNotGlobal (const W& w)      { return w.rackspace && ! w.globalSelected; }
// Requiring setlist mode to be off also keeps these commands' keys apart from the song commands
// that share them.
bool variationEditable (const W& w)       { return w.rackspace && ! w.setlistMode && ! w.globalSelected; }
// The last rackspace can't be deleted: a count of 1 gives false, a count of 2 gives true if the
// other conditions hold.
bool deletableRackspace (const W& w)      { return variationEditable (w) && w.rackspaceCount > 1; }
// Ctrl+Shift+D is "Duplicate Song..." in setlist mode.
bool duplicatableRackspace (const W& w)   { return variationEditable (w); }
bool notSetlistMode (const W& w)          { return ! w.setlistMode; }
bool setlistMode (const W& w)             { return w.setlistMode; }
bool setlist (const W& w)                 { return w.setlist; }
bool song (const W& w)                    { return w.song; }
// All three words are tested, so a song that is still selected after leaving setlist mode does not
// activate these commands. The plain song() and setlist() rules ignore the mode.
bool setlistModeAndSong (const W& w)      { return w.setlistMode && w.setlist && w.song; }
// Needs no selected song, only a setlist that is not empty, since its commands work on the setlist
// as a whole.
bool setlistWithSongs (const W& w)        { return w.setlistMode && w.setlist && w.setlistSongCount > 0; }
// The setlist of all songs is excluded, so it can't be removed, renamed or duplicated. This
// variant works outside setlist mode too; setlistModeNotAllSongs() does not.
bool setlistNotAllSongs (const W& w)      { return w.setlist && ! w.setlistIsAllSongs; }
bool setlistModeNotAllSongs (const W& w)  { return w.setlistMode && w.setlist && ! w.setlistIsAllSongs; }
// Either word is enough, so the song search stays active with the lyrics window open outside
// setlist mode.
bool setlistModeOrLyrics (const W& w)     { return w.setlistMode || w.lyricsWindow; }
bool songPartSnapshot (const W& w)        { return w.song && w.songPartHasSnapshot; }
bool scriptEditor (const W& w)            { return w.scriptEditor; }
bool lyricsWindow (const W& w)            { return w.lyricsWindow; }
// The word is stored in the negative, so the rule flips it. getName() and getKeys() read the same
// word directly and have to agree with this rule.
bool pluginManagerShown (const W& w)      { return ! w.pluginManagerHidden; }
// Offered only once an extension loader is there to reload the libraries.
bool extensionReload (const W& w)         { return w.extensionReload; }
// Both modes block the toggle: it is active only with setlist mode and edit mode off together.
bool globalToggleAllowed (const W& w)     { return ! w.setlistMode && ! w.editMode; }
// The wiring view shows only while the setlist view is hidden.
bool wiringShowing (const W& w)           { return w.wiringShowing && ! w.setlistMode; }

// Fields are identifier, name, description, default keys and active rule; an empty key list means
// no shortcut. Several keys appear twice, and that works only because the two rules can't both be
// true. Ctrl+N, for example, is "New Song Part..." under setlistModeAndSong and "New Variation..."
// under variationEditable, which needs setlist mode off; Ctrl+Shift+F is split the same way by
// wiringShowing. When adding a key or loosening a rule, check that the pairs stay exclusive.
// Identifiers must be unique, because find() stops at the first match, and they need not be in
// numeric order.
const std::vector<MainWindowCommands::Entry> table
{
    { 0x30006, "New Empty Gig", "Creates a new gig", {}, always },
    { 0x30007, "New Gig from Template...", "Creates a new gig using a template", {}, always },
    { 0x30000, "Open...", "Loads a Gig from a file", { ctrl('o') }, always },
    { 0x30001, "Save", "Saves the current Gig to a file", { ctrl('s') }, always },
    { 0x30002, "Save As...", "Saves a copy of the current Gig to a file", { ctrl_shift('s') }, always },
    { 0x30003, "Import Rackspace...", "Load a specific rackspace from a file", { ctrl_shift('i') }, always },
    { 0x30004, "Export Selected Rackspace...", "Exports the selected rackspace to a file", { ctrl_shift('e') }, rackspaceOrGlobal },
    { 0x30005, "Export All Rackspaces...", "Export every rackspace as a separate file", {}, rackspaceNotGlobal },
    { 0x3000f, "Create New Instance...", "Creates a new Korvane instance and opens it.", {}, always },
    // On X11 a digit typed with Shift arrives as its shifted character ("!" for "1" on
    // a US keyboard): the log's and the script editors' Ctrl+Shift+digit keys answer to both.
    { 0x30008, "Log Window", "", { ctrl_shift('4'), ctrl_shift('$') }, always },
    { 0x30009, "Current Rackspace Script Editor", "", { ctrl_shift('1'), ctrl_shift('!') }, always },
    { 0x3000a, "Global Rackspace Script Editor", "", { ctrl_shift('5'), ctrl_shift('%') }, always },
    { 0x3000b, "Song Script Editor", "", { ctrl_shift('2'), ctrl_shift('@') }, setlistModeAndSong },
    { 0x3006b, "Gig Script Editor", "", { ctrl_shift('3'), ctrl_shift('#') }, always },
    { 0x3000c, "Script Helper", "", { ctrl_shift(juce::KeyPress::spaceKey) }, scriptEditor },
    { 0x3000d, "Save Script to File...", "", {}, scriptEditor },
    { 0x3000e, "Open Script From File...", "", {}, scriptEditor },
    { 0x30010, "Plugin Manager", "", { ctrl_shift('p') }, pluginManagerShown },
    { 0x30066, "Global MIDI Monitor", "", { ctrl('m') }, always },
    { 0x30035, "Song Lyrics/Chords...", "", { ctrl('h') }, always },
    { 0x30036, "Load Lyrics and Chords...", "", {}, lyricsWindow },
    { 0x30037, "Save Lyrics and Chords...", "", {}, lyricsWindow },
    { 0x30039, "Import ChordPro Files...", "", {}, setlistMode },
    { 0x3003a, "Import Song(s)...", "", {}, setlistMode },
    { 0x3003b, "Export Selected Song...", "", {}, setlistModeAndSong },
    { 0x3003c, "Export All Setlist Songs to a Folder...", "", {}, setlistWithSongs },
    { 0x3006d, "Create Gig From Setlist...", "", {}, setlistWithSongs },
    { 0x30067, "Rig Manager", "", { ctrl('r') }, always },
    { 0x30068, "MIDI Assignments...", "", {}, always },
    { 0x30069, "Plugins in Use...", "", {}, always },
    { 0x3006a, "Open Content Folders", "", {}, always },
    { 0x3003d, "Close All Plugin Windows", "", { ctrl_alt('w') }, always },
    { 0x3006c, "Measure Device Latency...", "", {}, always },
    { 0x30011, "Insert Plugin...", "", { ctrl('p') }, rackspaceOrGlobalSelected },
    { 0x30012, "Audio Setup...", "", {}, always },
    { 0x30013, "General...", "", { ctrl(',') }, always },
    { 0x30014, "OSC Setup...", "", {}, always },
    { 0x30015, "Global MIDI...", "", {}, always },
    { 0x30018, "Recording...", "", {}, always },
    { 0x30019, "Setlists/Songs...", "", {}, always },
    { 0x3001a, "Export All Options...", "", {}, always },
    { 0x3001b, "Import All Options...", "", {}, always },
    { 0x3001f, "New Setlist...", "", {}, always },
    { 0x30020, "Remove Setlist...", "", {}, setlistNotAllSongs },
    { 0x30021, "Duplicate Selected Setlist...", "", {}, setlistNotAllSongs },
    { 0x30022, "Rename Selected Setlist...", "", {}, setlistNotAllSongs },
    { 0x30023, "New Song...", "", { ctrl_shift('n') }, setlistMode },
    { 0x30024, "Duplicate Song...", "", { ctrl_shift('d') }, setlistModeAndSong },
    { 0x30025, "Remove Song...", "", { ctrl_shift(juce::KeyPress::backspaceKey) }, setlistModeAndSong },
    { 0x30026, "Song Properties...", "", {}, song },
    { 0x30027, "Find Song...", "", { ctrl('f') }, setlistModeOrLyrics },
    { 0x30028, "Add Song(s) to Setlist...", "", { ctrl_shift('f') }, setlistModeNotAllSongs },
    { 0x30029, "New Song Part...", "", { ctrl('n') }, setlistModeAndSong },
    { 0x3002a, "Duplicate Song Part", "", { ctrl('d') }, setlistModeAndSong },
    { 0x3002b, "Remove Song Part...", "", { ctrl(juce::KeyPress::backspaceKey) }, setlistModeAndSong },
    { 0x3002c, "Song Part Properties...", "", {}, song },
    { 0x3003e, "Push Song Part Changes to Rackspace", "", {}, songPartSnapshot },
    { 0x3003f, "Bulk Reset to New Rackspace/Variation...", "", {}, rackspace },
    { 0x30038, "Lock/Unlock Song", "", { ctrl('l') }, setlistModeAndSong },
    { 0x30016, "Display...", "", {}, always },
    { 0x30017, "MIDI Ports...", "", {}, always },
    { 0x30040, "Scripting...", "", {}, always },
    { 0x30041, "Extensions...", "", {}, always },
    { 0x30042, "Locations...", "", {}, always },
    { 0x30043, "Tap Tempo...", "", {}, always },
    { 0x30044, "Show a Korvane Hint", "", {}, always },
    { 0x30046, "New Rackspace...", "", { ctrl_shift('n') }, notSetlistMode },
    { 0x30047, "Delete Selected Rackspace...", "", { ctrl_shift(juce::KeyPress::backspaceKey) }, deletableRackspace },
    { 0x30048, "Rackspace Properties...", "", {}, rackspaceNotGlobal },
    { 0x30049, "Quick Jump to Rackspace/Variation...", "", { ctrl('j') }, anyRackspace },
    { 0x3004a, "New Variation...", "", { ctrl('n') }, variationEditable },
    { 0x3004b, "Delete Selected Variation...", "", { ctrl(juce::KeyPress::backspaceKey) }, variationEditable },
    { 0x3004c, "Variation Properties...", "", {}, rackspaceNotGlobal },
    { 0x3004d, "Reset Song Parts to Variation...", "", {}, rackspaceNotGlobal },
    { 0x3004e, "Sort Rackspaces by PC Numbers", "", {}, rackspace },
    { 0x30055, "Sort Rackspaces by Name", "", {}, rackspace },
    { 0x30050, "Reset Program Change Numbers (first variation only)...", "", {}, rackspace },
    { 0x30051, "Reset Program Change Numbers (all variations)...", "", {}, rackspace },
    { 0x30052, "Reset Program Change Numbers (new bank per rackspace)...", "", {}, rackspace },
    { 0x30053, "Clear All Program Change Assignments...", "", {}, rackspace },
    { 0x30054, "Duplicate Selected Rackspace", "", { ctrl_shift('d') }, duplicatableRackspace },
    { 0x30056, "Cycle Views", "", { ctrl('t') }, always },
    { 0x30057, "Toggle Full Screen", "", { ctrl_alt('f') }, always },
    { 0x30059, "Wiring (Back) View", "", {}, always },
    { 0x30058, "Panels (Front) View", "", {}, always },
    { 0x3005b, "Show/Hide Global Rackspace", "", { ctrl('g') }, globalToggleAllowed },
    { 0x3005a, "Tuner View", "", { shift('t') }, always },
    { 0x3001c, "Recompile All Scripts", "", {}, always },
    { 0x3001d, "Close Active Plugin Window", "", { ctrl('w') }, always },
    { 0x3001e, "Close Window", "", { ctrl_shift('w') }, always },
    { 0x3002d, "Setlists/Songs View", "", { ctrl_shift('l') }, always },
    { 0x3002e, "Sort Songs by PC Numbers", "", {}, setlist },
    { 0x3002f, "Sort Songs by Name", "", {}, setlist },
    { 0x30030, "Reset Program Change Numbers (first song part only)...", "", {}, setlist },
    { 0x30031, "Reset Program Change Numbers (all song parts)...", "", {}, setlist },
    { 0x30032, "Reset Program Change Numbers (new bank per song)...", "", {}, setlist },
    { 0x30033, "Clear All Program Change Assignments...", "", {}, setlist },
    { 0x30034, "Sync PC Assignments With \"All Songs\" Setlist...", "", {}, setlist },
    { 0x3004f, "Create Setlist From Rackspaces", "", {}, setlist },
    { 0x3005c, "Toggle Widget Edit Mode", "", { ctrl('e') }, notSetlistMode },
    { 0x3005d, "Copy", "", { ctrl('c') }, always },
    { 0x3005e, "Paste", "", { ctrl('v') }, always },
    { 0x3005f, "Duplicate", "", { ctrl('d') }, notSetlistMode },
    { 0x30060, "Select all", "", { ctrl('a') }, always },
    { 0x30061, "Undo", "", { ctrl('z') }, always },
    { 0x30062, "Zoom In", "", { shift('i') }, wiringShowing },
    { 0x30063, "Zoom Out", "", { shift('o') }, wiringShowing },
    { 0x30064, "Zoom Blocks To Fit", "", { shift('f') }, wiringShowing },
    { 0x30065, "Fit Blocks To Current View", "", { ctrl_shift('f') }, wiringShowing },
    { 0x3006e, "Reload Third Party Libraries", "", {}, extensionReload },
};
} // namespace

// Hands out the table itself, not a copy, in the order written above.
const std::vector<MainWindowCommands::Entry>& MainWindowCommands::getTable()
{
    return table;
}

// A linear scan that returns a pointer into the constant table, so the result stays valid while
// the program runs and must not be freed. Identifiers outside the table give nullptr:
// MainWindowCommandTargets::aboutBox, which is -1, has no entry, so callers have to test the
// result.
const MainWindowCommands::Entry* MainWindowCommands::find (int commandID)
{
    for (auto& entry : table)
        if (entry.id == commandID)
            return &entry;
    return nullptr;
}

// Appends in table order without clearing, so identifiers already in the array are kept. Inactive
// commands are included too, since the rules are not consulted.
void MainWindowCommands::getAllCommands (juce::Array<juce::CommandID>& commands)
{
    for (auto& entry : table)
        commands.add (entry.id);
}

// The state can override the table's name, so callers should ask here rather than read
// Entry::name. With globalSelected set, importRackspace gives "Import Global Rackspace...";
// without it, the table's "Import Rackspace..." is used.
juce::String MainWindowCommands::getName (int commandID, const StateWords& state)
{
    // These overrides come before the lookup because the table holds just one name per command.
    if (commandID == importRackspace && state.globalSelected)
        return "Import Global Rackspace...";
    if (commandID == exportRackspace && state.globalSelected)
        return "Export Global Rackspace...";
    // While the plug-in manager is hidden its name shrinks to a dash, getKeys() gives it no
    // shortcut and its rule makes it inactive. The three belong together.
    if (commandID == pluginManager && state.pluginManagerHidden)
        return "-";

    // An unknown identifier gives an empty string, not an error.
    auto* entry = find (commandID);
    return entry != nullptr ? juce::String (entry->name) : juce::String();
}

bool MainWindowCommands::isActive (int commandID, const StateWords& state)
{
    auto* entry = find (commandID);
    // The null test has to come first: an unknown identifier counts as inactive and its rule is
    // never called.
    return entry != nullptr && entry->isActive (state);
}

juce::Array<juce::KeyPress> MainWindowCommands::getKeys (int commandID, const StateWords& state)
{
    juce::Array<juce::KeyPress> keys;

    // Without this, Ctrl+Shift+P would still be listed for a command that is hidden.
    if (commandID == pluginManager && state.pluginManagerHidden)
        return keys;

    // Alternatives are all returned, in table order: the log window yields Ctrl+Shift+4 and then
    // Ctrl+Shift+$. Whether the command is active plays no part, so an inactive command still
    // reports its keys, including those it shares with another command.
    if (auto* entry = find (commandID))
        for (auto& key : entry->keys)
            keys.add (key);
    return keys;
}

// Expects a fresh info record, because key presses are added to those already there: filling the
// same record twice would list each shortcut twice. The text and the active flag are replaced.
bool MainWindowCommands::fillInfo (int commandID, const StateWords& state, juce::ApplicationCommandInfo& info)
{
    auto* entry = find (commandID);
    // Returns before touching info, so on false the caller's record is unchanged.
    if (entry == nullptr)
        return false;

    // Must run before setActive(): it overwrites all flags with 0, and the disabled state is one
    // of those flags, so in the reverse order every command would end up enabled.
    info.setInfo (getName (commandID, state), entry->description, "General", 0);
    // Goes through getKeys() rather than the entry's own list, so that the hidden plug-in manager
    // gets no shortcut.
    for (auto& key : getKeys (commandID, state))
        info.addDefaultKeypress (key.getKeyCode(), key.getModifiers());
    // The entry is already at hand, so its rule is called directly; the result equals isActive()
    // without a second scan.
    info.setActive (entry->isActive (state));
    return true;
}
