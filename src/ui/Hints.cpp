/*
 * Picks a tip at random from a fixed list and hands it, with icon, button texts and callbacks, to
 * the slide-in handler held by the toolkit services. showRandomHint() chooses the text and
 * showHintMessage() does the rest, so a caller with a text and key of its own can go straight to
 * the latter. The Next callback leads back into showRandomHint(), which makes a chain of hints
 * driven by the panel and not by a loop here. What lasts between calls is the flag in the options
 * file, stored under the hint prefix followed by the key.
 */
#include "ui/Hints.h"

#include "base/XmlFileReader.h"
#include "ui/DontShowAgain.h"
#include "ui/UIToolkitServices.h"

#include "base/AppProperties.h"
#include "base/OptionKeys.h"

#include <cstdlib>

// The tips shown one at a time in the main window's slide-in panel. The order only
// matters for which text a random number picks.
const juce::StringArray hintTexts {
    "Lock a widget if you don't want it to respond to mouse clicks.",
    "Pressing Backspace while the mouse is over a wire will delete the wire - Undo is available to reconnect the wire",
    "This hint unintentionally left blank :-)",
    "We've got Radio Buttons !!!",
    "A rackspace holds a complete sound: its plug-in blocks, the wiring between them and a panel of widgets to play them.",
    "Variations store the widget values of a rackspace. Switch variations to change the sound without loading anything.",
    "Switching between variations of the same rackspace is instant: no plug-in is loaded or unloaded.",
    "Right-click a widget in edit mode and choose MIDI learn, then move a knob or fader on your controller to bind it.",
    "Widgets can be grouped: move one and the others in its link group follow, each through its own scale curve.",
    "A scale curve changes how a widget maps onto its plug-in parameter. Draw one in the curve editor of the widget inspector.",
    "Hold Shift while you drag a knob or slider for finer steps.",
    "Double-click a value field to type a number into it directly.",
    "Click a value field to open the touch keypad; drag up or down on it to step the value.",
    "Type 64m into a percentage field to enter a MIDI value: it is turned into the matching percentage.",
    "The global rackspace runs beside every other rackspace. Put your reverb or your master effects there once.",
    "Audio and MIDI can travel between a rackspace and the global rackspace through the inter-rackspace blocks.",
    "Songs are made of song parts. Each part picks a rackspace and a variation and can set the tempo.",
    "A setlist is an ordered list of songs. Put the same song into several setlists without copying it.",
    "In setlist mode, program changes select songs and song parts instead of rackspaces.",
    "Song parts can send MIDI messages to your other instruments when they are selected.",
    "Give each rackspace a program change number and switch sounds from your controller's program buttons.",
    "Turn on predictive loading to keep only the rackspaces near the current one in memory.",
    "With predictive loading on, the progress bars in the rackspace list show which rackspaces are ready to play.",
    "A rackspace that you leave keeps sounding until its notes have faded, so held notes and reverb tails are not cut.",
    "Press Ctrl+S often. Better still, make a copy of your gig file before you change it on the day of a show.",
    "The gig file holds everything a show needs: rackspaces, songs, setlists, scripts and the global rackspace.",
    "Drag a plug-in from the plug-in list onto the wiring view to add it to the current rackspace.",
    "Double-click a block in the wiring view to open its plug-in editor.",
    "Right-click an empty spot of the wiring view for a menu of the blocks you can insert.",
    "Copy blocks with their connections and paste them into another rackspace.",
    "You can limit how many pins a block shows in the wiring view. Use Visible Pins in the block's menu.",
    "The MIDI In block can filter channels, transpose and split the keyboard before the notes reach a plug-in.",
    "Several MIDI In blocks can listen to the same keyboard: each one can cover its own key range.",
    "Use the MIDI filter block to stop messages you don't want, such as aftertouch, from reaching a plug-in.",
    "The MIDI monitor shows every message that arrives. Open it when a controller does not seem to work.",
    "Rigs give your controllers names. Bind widgets to the names and swap controllers without learning everything again.",
    "When you travel with a different keyboard, edit the rig instead of your rackspaces.",
    "OSC lets a tablet control rackspaces, songs and widgets. Turn it on in the OSC options.",
    "Give a widget an OSC name and address it directly from your control surface.",
    "Korvane can send OSC feedback, so the faders on your tablet follow the widgets on screen.",
    "KVScript is Korvane's own script language. Scripts can react to notes, widgets, songs and the beat.",
    "A gig script runs for the whole gig; rackspace scripts run only while their rackspace is active.",
    "The script editor compiles as you save and shows errors with their line and column.",
    "Scriptlet blocks bring a small script into the wiring view, between MIDI In and a plug-in.",
    "Print from a script and read the lines in the script log window.",
    "Scripts can start timers and generators to move widgets in time with the music.",
    "The tempo can follow other applications on your network through the tempo link.",
    "Tap the tempo from a MIDI controller: assign the tap-tempo global action.",
    "The metronome can play through its own outputs, so only your in-ear mix hears it.",
    "Record your inputs and outputs with the recorder. The files go to your recordings folder.",
    "The audio file player plays backing tracks and click lanes in time with the tempo.",
    "The streaming audio player handles long tracks and can fire actions at its markers.",
    "A marker on a streaming track can switch the song part for you at exactly the right moment.",
    "The MIDI file player plays standard MIDI files in sync with the tempo.",
    "The auto sampler records an instrument note by note and builds a sample set from the recordings.",
    "The tuner is one click away in the main window. Mute the outputs while you tune.",
    "Panels can be saved as panel templates and loaded into other rackspaces.",
    "Use Edit > Undo to take back widget moves, deletions and wiring changes.",
    "Undo history is cleared when you switch views or leave edit mode, so it never points at something that is gone.",
    "Widgets come in many styles: knobs, sliders, buttons, meters, labels and drawbars.",
    "A meter widget can show the level of any block output in the rackspace.",
    "Label widgets are handy for notes to yourself: chord changes, patch numbers or the next song.",
    "Use the widget inspector to change a widget's colour, caption, font and value range.",
    "Click a colour button in the inspector to open the colour selector.",
    "Choose a font for labels and the script log with the Font button: every change shows at once.",
    "Widgets can be hidden while you play and shown in edit mode.",
    "The alignment panel lines up several selected widgets in one step.",
    "Select several widgets with a rectangle drag, then move them together.",
    "Every file Korvane saves is written completely or not at all, so a power cut while saving cannot leave a broken gig.",
    "A button widget can switch between two values, or send a value only while you hold it.",
    "Radio groups make a set of buttons where only one can be on at a time.",
    "Bind a widget to the plug-in's bypass to switch an effect in and out from your pedal.",
    "The pseudo-parameter \"Open/Close Plugin Editor\" lets a widget show a plug-in window on stage.",
    "The global actions let MIDI messages switch rackspaces, start the metronome or tap the tempo.",
    "Assign the next-song and previous-song actions to footswitches and keep your hands on the keys.",
    "Bank select messages are honoured when switching rackspaces by program change.",
    "Zero-based program numbers are available in the options when your controller counts from 0.",
    "Keep a template gig with your favourite rackspaces and start every new gig from it.",
    "Favourites keep plug-in presets you use often one click away.",
    "Save a plug-in's state as a user preset and load it into another instance of the same plug-in.",
    "The plug-in manager scans new plug-ins in a separate process, so a misbehaving plug-in cannot take Korvane down.",
    "Plug-ins that crashed during a scan are remembered and skipped next time. You can retry them from the plug-in manager.",
    "Add your own keywords to plug-ins and find them faster in the plug-in list.",
    "The latency tester measures the round trip of your audio interface.",
    "The parameter randomiser can suggest new sounds from any plug-in. Undo takes them back.",
    "The lyrics and chords window shows ChordPro files for each song. Transpose the chords with one click.",
    "Song lyrics can follow the song part you are playing.",
    "Snapshots store widget values for a song part without creating a new variation.",
    "Export a song to a song file to take it with its rackspaces into another gig.",
    "Export a rackspace to a file and import it into another gig.",
    "Hold Shift while Korvane starts to change a few options for this start only.",
    "Named instances keep separate options and gigs: start one for rehearsal and one for the show.",
    "Extensions add menus, panels and script functions. Put them into the extensions folder.",
    "The channel strips at the bottom of the main window show the levels of your audio inputs and outputs.",
    "The master trim knob sets the overall output level of Korvane.",
    "Full-screen mode hides everything but Korvane on the stage computer.",
    "Right-click a rackspace in the list to rename, duplicate or delete it.",
    "Drag rackspaces in the list to change their order.",
    "Songs and song parts can be reordered by dragging them in the setlist view.",
    "A song part can change the tempo, the time signature and the transpose of the whole gig.",
    "Transpose the whole gig by a few semitones when the singer has a cold.",
    "The activity lamps show MIDI input and output at a glance.",
    "Silence a warning with \"Don't show this again\"; the display options bring them all back.",
    "Hints like this one can be switched off with \"No more hints\". The Help menu still shows one whenever you ask.",
    "Tooltips explain most controls. Switch them off in the display options once you know your way around.",
    "The script editor's helper panel lists every system function with its description.",
    "Use include files to share script functions between rackspaces.",
    "Scripts report run-time errors in the script log with the line that caused them.",
    "A widget can be locked to a variation, so switching variations leaves it alone.",
    "Widget values can be kept across variations: useful for a master volume that should never jump.",
    "The comment block lets you leave notes in the wiring view.",
    "The gain control block is a simple, clean volume stage for any chain.",
    "The audio mixer block mixes several stereo sources with their own faders.",
    "The MIDI channel constrainer block moves all notes onto one channel.",
    "The system actions block turns MIDI messages into Korvane commands inside a rackspace.",
    "The pitch detector block shows the note you play; the tuner uses the same detector.",
    "When a plug-in is missing, a placeholder keeps its place and its wiring until the plug-in is back.",
    "Before the show, open every rackspace once: anything that is missing is reported while there is still time.",
};

namespace
{
// The hint icon: a light bulb, white on a transparent 32 x 32 view box.
const char* const hintIconSvg = R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32">
  <circle cx="16" cy="16" r="15" fill="#3c6e9e"/>
  <path d="M16 5.5c-4.4 0-7.6 3.3-7.6 7.4 0 2.6 1.3 4.4 2.7 5.8 1 1 1.6 2 1.6 3.3v1h6.6v-1c0-1.3.6-2.3 1.6-3.3 1.4-1.4 2.7-3.2 2.7-5.8 0-4.1-3.2-7.4-7.6-7.4z" fill="#ffffff"/>
  <rect x="12.7" y="24" width="6.6" height="1.8" rx="0.9" fill="#ffffff"/>
  <rect x="13.6" y="26.6" width="4.8" height="1.6" rx="0.8" fill="#ffffff"/>
  <path d="M14 12.5l2 3 2-3" stroke="#3c6e9e" stroke-width="1.3" fill="none" stroke-linecap="round" stroke-linejoin="round"/>
</svg>)svg";
} // namespace

// Parses the embedded SVG text anew on each call, so every caller gets a drawable of its own. The
// result is null when the text does not parse or gives no drawable, and showHintMessage() then
// passes on a message without an icon.
std::unique_ptr<juce::Drawable> createHintIcon()
{
    // The parsed XML lives only as long as this if statement. That is enough, because the drawable
    // is built from it here and does not refer to it later.
    if (auto svg = parseXmlText (hintIconSvg))
        return juce::Drawable::createFromSVG (*svg);

    return {};
}

// With evenIfDisabled the stored flag does not hold the hint back, and since the value travels on
// into the Next callback, the same goes for each hint reached from it. Without it, nothing appears
// once the flag is set.
void showRandomHint (bool evenIfDisabled)
{
    // The remainder turns the random number into a valid index: with ten texts, 23 would give 3
    // and 40 would give 0, never 10. The size is read from the list on each call, so texts can be
    // added or removed without a change here, as long as one remains; a remainder by zero is
    // undefined. The last pick is not remembered, so the same hint can come up twice in a row.
    const int index = std::rand() % hintTexts.size();
    // Every random hint is shown under the same key, so switching one off silences them all,
    // whichever text was on show. The flag belongs to the key, not to the text.
    showHintMessage ({}, "KV Hint", hintTexts[index], evenIfDisabled);
}

// Returns as soon as the message is handed over. The two callbacks may run long after that, so
// they capture what they need by value and touch neither the parameters nor the local message.
void showHintMessage (const juce::String& key, const juce::String& title, const juce::String& message, bool evenIfDisabled)
{
    // Read even when evenIfDisabled makes it irrelevant to the test below, because the switch on
    // the panel needs it as its starting position.
    const bool silenced = isDontShowFlagSet (OptionKeys::DontShowHintAgain_, key);

    // Only a silenced hint that is not forced stops here. It does so before the icon is parsed and
    // before the services are touched, so a silenced hint costs one lookup in the options.
    if (! evenIfDisabled && silenced)
        return;

    UIToolkitServices::SlideInMessage slideIn;
    slideIn.title = title;
    slideIn.message = message;
    // Made for this message alone, so no drawable is shared between two messages or has to be kept
    // from one hint to the next.
    slideIn.icon = createHintIcon();
    slideIn.nextButtonText = "Next";
    // The mode changes the wording only; the switch does the same work under either text.
    slideIn.switchText = getAppProperties().getHippyMode() ? "Lose those hints" : "No more hints";
    // Without evenIfDisabled this is false here, since a silenced hint has already returned. With
    // it, a set flag opens the panel with the switch on, and the user can turn it off there to
    // have hints again.
    slideIn.switchState = silenced;
    // This is stored, not called, so hints do not nest inside one another here. Next leads to a
    // random hint from the list even when the present message came with its own title, text and
    // key. The captured value keeps a chain that was started in spite of the flag going after the
    // user has silenced hints halfway through.
    slideIn.next = [evenIfDisabled] { showRandomHint (evenIfDisabled); };
    // The key is copied into the callback because the parameter is a reference, and the caller's
    // string may be gone when the switch is moved. An on switch means silence: true stores the
    // flag, false clears it.
    slideIn.switchChanged = [key] (bool on)
    {
        // The two directions differ in reach. Switching on stores one flag, for this key;
        // switching off removes every flag with the hint prefix, so with hints silenced under keys
        // A and B, switching off at A brings B back as well. The test before the removal means
        // that an off for a key without a flag removes nothing and saves nothing.
        if (on)
            setDontShowFlag (OptionKeys::DontShowHintAgain_, key);
        else if (isDontShowFlagSet (OptionKeys::DontShowHintAgain_, key))
            removeOptionsWithPrefix (OptionKeys::DontShowHintAgain_);
    };

    // Taken by reference, so that the time assigned at the end lands in the shared services object
    // and not in a copy.
    auto& services = UIToolkitServices::get();

    // The handler may be unset. The hint is then dropped silently, with no other box in its place,
    // and the message is destroyed with its icon and callbacks when the function ends.
    if (services.showSlideInMessage)
        services.showSlideInMessage (slideIn);

    // Assigned whether or not a handler was there, but not for a silenced hint, which returned
    // earlier. It follows the call, so a handler that reads the time while it is being called
    // still finds the previous value.
    services.slideInTimeMs = 300;
}
