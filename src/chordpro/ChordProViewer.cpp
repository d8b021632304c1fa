/*
 * Shows a lyrics text as an HTML page beside an editor for its source. The document is the master
 * copy: buildPage() copies it to sourceText, parses that and renders into pageText, and showPage()
 * writes the page to a file and sends the browser there. Saving writes sourceText, so a render has
 * to come first. currentFile and savedTextHash together tell whether there is a file to save to
 * and whether the text has changed since.
 */
#include "chordpro/ChordProViewer.h"

#include "base/AppProperties.h"
#include "base/DialogService.h"
#include "base/FileChooserService.h"
#include "base/KVOptionsFile.h"
#include "base/OptionKeys.h"
#include "base/StatusMessages.h"
#include "base/XmlFileReader.h"
#include "chordpro/LyricsFiles.h"

namespace
{
// Callers use the pointer without a test, so the properties file must exist before a viewer is
// made.
KVOptionsFile* options()
{
    return getAppProperties().getPropertiesFile();
}

// Icons of our own: white drawings on a 32 x 32 canvas.
const char* const folderSvg = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 32 32\"><rect width=\"32\" height=\"32\" fill=\"#000000\" fill-opacity=\"0\"/><path d=\"M3 8 H12 L15 11 H29 V26 H3 Z\" fill=\"none\" stroke=\"#ffffff\" stroke-width=\"2.5\"/></svg>";
const char* const diskSvg = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 32 32\"><rect width=\"32\" height=\"32\" fill=\"#000000\" fill-opacity=\"0\"/><path d=\"M4 4 H24 L28 8 V28 H4 Z\" fill=\"none\" stroke=\"#ffffff\" stroke-width=\"2.5\"/><rect x=\"9\" y=\"4\" width=\"12\" height=\"8\" fill=\"#ffffff\"/></svg>";
const char* const minusSvg = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 32 32\"><rect width=\"32\" height=\"32\" fill=\"#000000\" fill-opacity=\"0\"/><rect x=\"6\" y=\"14\" width=\"20\" height=\"4\" fill=\"#ffffff\"/></svg>";
const char* const plusSvg = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 32 32\"><rect width=\"32\" height=\"32\" fill=\"#000000\" fill-opacity=\"0\"/><path d=\"M14 6 H18 V14 H26 V18 H18 V26 H14 V18 H6 V14 H14 Z\" fill=\"#ffffff\"/></svg>";
const char* const tickSvg = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 32 32\"><rect width=\"32\" height=\"32\" fill=\"#000000\" fill-opacity=\"0\"/><rect x=\"4\" y=\"4\" width=\"24\" height=\"24\" fill=\"none\" stroke=\"#ffffff\" stroke-width=\"2.5\"/><path d=\"M9 16 L14 21 L23 10\" fill=\"none\" stroke=\"#ffffff\" stroke-width=\"3\"/></svg>";
const char* const flatSvg = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 32 32\"><rect width=\"32\" height=\"32\" fill=\"#000000\" fill-opacity=\"0\"/><path d=\"M11 3 V27 C17 24 23 20 20 16 C18 13 14 15 11 18\" fill=\"none\" stroke=\"#ffffff\" stroke-width=\"2.5\"/></svg>";
const char* const sharpSvg = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 32 32\"><rect width=\"32\" height=\"32\" fill=\"#000000\" fill-opacity=\"0\"/><path d=\"M12 4 V28 M20 4 V28 M6 13 L26 9 M6 23 L26 19\" fill=\"none\" stroke=\"#ffffff\" stroke-width=\"2.5\"/></svg>";

void setIcon (KVButton& button, const char* svg, const char* tooltip)
{
    button.setButtonText ({});
    button.setTooltip (tooltip);
    // An SVG text that does not parse leaves the button without an image. release() gives up
    // ownership of the drawable, so the button has to take it over.
    if (auto xml = parseXmlText (svg))
        button.setImage (juce::Drawable::createFromSVG (*xml).release());
    button.imageSizeReduction = 2;
}

void setUpToggleButton (juce::TextButton& button, juce::Colour onColour, const char* tooltip)
{
    button.setTooltip (tooltip);
    // The alpha byte is 00: while off, the button shows no background of its own.
    button.setColour (juce::TextButton::buttonColourId, juce::Colour (0x00a45c94));
    button.setColour (juce::TextButton::textColourOffId, juce::Colour (0xffa0a0a0));
    button.setColour (juce::TextButton::buttonOnColourId, onColour);
    button.setColour (juce::TextButton::textColourOnId, juce::Colours::white);
}

void setUpLabel (juce::Label& label)
{
    label.setFont (juce::Font (15.0f, juce::Font::plain));
    label.setJustificationType (juce::Justification::centredLeft);
    label.setEditable (false, false, false);
    label.setColour (juce::TextEditor::textColourId, juce::Colours::black);
    label.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
}
} // namespace

//==============================================================================
ChordProViewer::ChordProViewer (LyricsSongLink& link)
    : songLink (link)
{
    setName ("ChordProViewer");

    codeEditor.setName ("codeEditor");
    codeEditor.setFont (juce::Font (juce::Font::getDefaultMonospacedFontName(), 14.0f, juce::Font::plain));
    codeEditor.setColour (juce::CaretComponent::caretColourId, juce::Colours::black);

    browser = new KVChordProBrowser();
    tabs.setName ("tabs");
    tabs.setLookAndFeel (&tabLook);
    tabs.setOutline (0);
    // The last argument makes the tab component delete the browser, which was created with new
    // above. The editor is a member of this class, so its tab passes false; deleting it there
    // would destroy it twice.
    tabs.addTab ("View", juce::Colour (0xff006000), browser, true);
    tabs.addTab ("Edit", juce::Colour (0xffd3d3d3), &codeEditor, false);
    // A tab change arrives in changeListenerCallback(), which renders and saves when the View tab
    // comes to the front.
    tabs.getTabbedButtonBar().addChangeListener (this);
    addAndMakeVisible (tabs);

    setIcon (btnLoad, folderSvg, "Load from a file");
    setIcon (btnSave, diskSvg, "Save to a file");
    setIcon (btnTransposeDown, minusSvg, "Transpose one semitone down");
    setIcon (btnTransposeUp, plusSvg, "Transpose one semitone up");
    setIcon (btnMakeTransposePermanent, tickSvg, "Save this transpose permanently");
    setIcon (btnAllFlat, flatSvg, "Make all chords flat");
    setIcon (btnAllSharp, sharpSvg, "Make all chords sharp");
    setIcon (btnFontSmaller, minusSvg, "Smaller font");
    setIcon (btnFontBigger, plusSvg, "Larger font");
    btnAutoFitImages.setName ("btnAutoFitImages");
    btnStayOnTop.setName ("btnStayOnTop");
    setUpToggleButton (btnAutoFitImages, juce::Colour (0x806495ed), "Automatically fit images to the width of your window");
    setUpToggleButton (btnStayOnTop, juce::Colour (0x8000ff00), "Keep this window on top");

    btnShowSongList.setName ("btnShowSongList");
    btnShrinkSongList.setName ("btnShrinkSongList");
    btnEnlargeSongList.setName ("btnEnlargeSongList");
    setUpToggleButton (btnShowSongList, juce::Colour (0x16ffffff), "Show/Hide Song List");
    setUpToggleButton (btnShrinkSongList, juce::Colour (0x16ffffff), "Make song list narrower");
    setUpToggleButton (btnEnlargeSongList, juce::Colour (0x16ffffff), "Make song list wider");

    setUpLabel (lblTranspose);
    setUpLabel (lblFontSize);
    setUpLabel (lblTransposeAmount);
    pnlControls.setName ("pnlControls");
    // The panel only marks the area that paint() draws behind the buttons, so it lets mouse clicks
    // through.
    pnlControls.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (pnlControls);

    // The list holds base-class pointers because the buttons are of different types. Tabs and
    // panel were added earlier, so the buttons lie in front of them.
    for (juce::Button* b : std::initializer_list<juce::Button*> { &btnLoad, &btnSave, &btnTransposeDown, &btnTransposeUp,
                                                                  &btnMakeTransposePermanent, &btnAllFlat, &btnAllSharp,
                                                                  &btnFontSmaller, &btnFontBigger, &btnAutoFitImages, &btnStayOnTop,
                                                                  &btnShowSongList, &btnShrinkSongList, &btnEnlargeSongList })
    {
        b->addListener (this);
        addAndMakeVisible (b);
    }

    for (auto* l : { &lblTranspose, &lblTransposeAmount, &lblFontSize })
        addAndMakeVisible (l);

    auto* file = options();
    const bool autoFit = file->getBoolValue (OptionKeys::cpAutoFitImg, true);
    // Setting the state without a notification keeps buttonClicked() from running, which would
    // flip and store the option again.
    btnAutoFitImages.setToggleState (autoFit, juce::dontSendNotification);
    btnStayOnTop.setToggleState (file->getBoolValue (OptionKeys::cpStayOnTop, false), juce::dontSendNotification);
    styleSheet.build (file->getIntValue (OptionKeys::cpFontSize, 10), autoFit);
    // The copy is taken after the build, since pages are made from styleText and not from the
    // style sheet itself.
    takeStyleText();

    // The folder is looked up at each include, so a changed lyrics folder counts from the next
    // render on.
    parser.tree.includeReader = [] (const juce::String& path) { return LyricsFiles::readInclude (lyricsFolder(), path); };

    // There may be no song list, so later uses test the pointer. It is added hidden, and
    // showSongList() decides whether it is seen.
    songList = songLink.createSongList();
    if (songList != nullptr)
        addChildComponent (*songList);
    // A stored width outside 128 to 2048 is pulled to the nearer limit: 50 becomes 128.
    splitterPosition = juce::jlimit (128, 2048, file->getIntValue (OptionKeys::cpSplitterPos, 300));
    showSongList (file->getBoolValue (OptionKeys::cpSongsVisible, false));

    // The size is set last because it triggers resized(), which lays out the children made above.
    setSize (600, 400);
}

ChordProViewer::~ChordProViewer()
{
    auto* file = options();
    file->setValue (OptionKeys::cpSongsVisible, songsVisible);
    file->setValue (OptionKeys::cpSplitterPos, splitterPosition);
    file->saveIfNeeded();

    // The tab component must let go of this listener and of tabLook before either is destroyed.
    tabs.getTabbedButtonBar().removeChangeListener (this);
    tabs.setLookAndFeel (nullptr);
}

juce::File ChordProViewer::lyricsFolder()
{
    return juce::File (getAppProperties().getChordFolder());
}

// A running hash that wraps at 64 bits: "ab" gives 97 * 101 + 98 = 9895. Empty text gives 0, the
// value that savedTextHash has when no file is loaded. Equal hashes are taken to mean equal text.
juce::uint64 ChordProViewer::textHash (const juce::String& text)
{
    juce::uint64 hash = 0;
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        hash = hash * 101 + (juce::uint64) p.getAndAdvance();
    return hash;
}

// Needed after a change to the style sheet and before the next render, or the page is built with
// the old style.
void ChordProViewer::takeStyleText()
{
    styleText = styleSheet.toHtml();
}

void ChordProViewer::updateTransposeLabel()
{
    // A positive amount gets a plus sign: 3 shows as "+3", -2 as "-2" and 0 as "0".
    lblTransposeAmount.setText (transposeAmount > 0 ? "+" + juce::String (transposeAmount) : juce::String (transposeAmount),
                                juce::dontSendNotification);
}

//==============================================================================
void ChordProViewer::buildPage()
{
    // The editor's content is read again for each page, so edits not yet saved are shown as well.
    const auto text = document.getAllContent();

    if (text.isNotEmpty())
    {
        sourceText = text;
        parser.transposition = transposeAmount;
    }
    else
    {
        sourceText = placeholderSource;
    }

    const auto size = (juce::int64) sourceText.getNumBytesAsUTF8();

    // The limit is 16 * 1048576 = 16777216 bytes of UTF-8; a text of exactly that size is still
    // parsed. A longer one gets a notice page, and the return leaves the parser's tree as it was.
    if (size > ChordProParser::maxSourceBytes)
    {
        buildNotice ("The text is too large to show",
                     juce::File::descriptionOfSizeInBytes (size) + "; at most "
                         + juce::File::descriptionOfSizeInBytes (ChordProParser::maxSourceBytes) + " can be shown");
        return;
    }

    parser.source = sourceText;
    parser.parse();

    // Directive values and included files reach the page as written: the policy
    // keeps scripts, frames and remote loads out of it.
    pageText.reset();
    pageText << securityPolicy << styleText << "<body oncontextmenu=\"return false\">";
    // The stream variant appends straight to pageText and sets anchorCount for this page.
    parser.tree.toHtml (pageText, anchorCount);
    pageText << "</body>";
}

// Builds a page without using the parser, so it has no row anchors and the count is 0. Both texts
// are escaped because they can hold file paths and error messages with characters that mean
// something in HTML.
void ChordProViewer::buildNotice (const juce::String& title, const juce::String& text)
{
    anchorCount = 0;
    pageText.reset();
    pageText << securityPolicy << styleText << "<body oncontextmenu=\"return false\">";
    ChordProAST::appendEscapedElement (pageText, "div", title, "title");
    ChordProAST::appendEscapedElement (pageText, "div", text, "subtitle");
    pageText << "</body>";
}

void ChordProViewer::showPage()
{
    pageFile = pages.writePage (pageText.getData(), pageText.getDataSize());
    // The address is kept because scrollToAnchor() adds its fragment to it.
    pageUrl = "file://" + pageFile.getFullPathName();
    browser->goToURL (pageUrl);
    // When the View tab is already in front, the tab bar reports no change, so a render started by
    // changeListenerCallback() does not start another.
    tabs.setCurrentTabIndex (0);
}

void ChordProViewer::renderPage()
{
    buildPage();
    showPage();
}

// Writes sourceText and not the document, so callers render first or the file would get the text
// of the previous render. A failure is reported here; callers just have to leave their saved state
// alone.
bool ChordProViewer::writeSource (const juce::File& file)
{
    const auto result = LyricsFiles::writeWithCrLf (file, sourceText);

    if (result.failed())
    {
        showStatusError ("ChordPro file was not saved: " + result.getErrorMessage());
        DialogService::showMessage (DialogService::Icon::warning, "ChordPro file was not saved", result.getErrorMessage());
        return false;
    }

    return true;
}

void ChordProViewer::renderAndAutoSave()
{
    renderPage();
    // The hash is taken from the document, as in loadFile() and saveFile(), so that the values can
    // be compared.
    const auto hash = textHash (document.getAllContent());
    const juce::File file (currentFile);

    // Saves when a file is open, its text has changed and it still exists; a file deleted
    // meanwhile is not created again.
    if (currentFile.isNotEmpty() && hash != savedTextHash && file.existsAsFile())
    {
        lastSavedPath = file.getFullPathName();
        // The hash moves on after a successful write, so a failed one is tried again at the next
        // call.
        if (writeSource (file))
            savedTextHash = hash;
    }
}

bool ChordProViewer::loadFile (const juce::String& path)
{
    // A hash other than 0 means that a file is open: its edits are saved before the new text
    // replaces them.
    if (savedTextHash != 0)
        renderAndAutoSave();

    // juce::File expects an absolute path. A relative one is replaced by an empty path, which
    // fails the test below, and whatever is shown stays.
    const juce::File file (juce::File::isAbsolutePath (path) ? path : juce::String());
    if (path.isEmpty() || ! file.existsAsFile())
        return false;

    // Read whole before anything is parsed: only a regular file, and no more than the
    // parser takes (a pipe would block the window, a huge file freeze it).
    juce::String text, problem;

    if (! readRegularTextFile (file, ChordProParser::maxSourceBytes, text, &problem))
    {
        // clear() renders a page of its own, so the notice has to be built after it. It also
        // empties currentFile, so the text of the file that failed cannot be saved over.
        clear();
        showStatusError ("Lyrics file not loaded: " + file.getFullPathName() + ": " + problem);
        buildNotice ("Lyrics file not loaded", file.getFullPathName() + ": " + problem);
        showPage();
        return false;
    }

    sourceText = text;
    // A new song starts untransposed, and the amount must be 0 before the render below uses it.
    transposeAmount = 0;
    updateTransposeLabel();
    lastSavedPath = path;
    // The document is filled before rendering because buildPage() takes its text from there.
    document.replaceAllContent (sourceText);
    tabs.setCurrentTabIndex (0);
    renderPage();
    currentFile = path;
    // Marks the text as unchanged, so the next render does not write the file back.
    savedTextHash = textHash (document.getAllContent());
    return true;
}

// Empties the editor and shows the placeholder page. With no path and a hash of 0,
// renderAndAutoSave() has nothing to write and the next loadFile() skips its save.
void ChordProViewer::clear()
{
    lastSavedPath.clear();
    document.replaceAllContent ({});
    tabs.setCurrentTabIndex (0);
    renderPage();
    currentFile.clear();
    savedTextHash = 0;
}

void ChordProViewer::openFile()
{
    const FileChooserService::Request request { FileChooserService::Mode::openFile, "Select lyrics/chords file",
                                                juce::File(), filePatterns, true, true };
    const auto chosen = FileChooserService::choose (request);

    // An empty File means that no file was chosen, and the current song stays open.
    if (chosen == juce::File())
        return;

    const auto root = lyricsFolder();

    // The folder is checked before loading, so a refused file leaves the current text in place.
    if (! LyricsFiles::isInside (root, chosen))
    {
        DialogService::showMessage (DialogService::Icon::warning, "File not in the root lyrics/chord folder",
                                    "The file you selected is not within your selected root folder for song lyrics/chords files. "
                                    "You can only use files within that root folder. This helps for better portability and "
                                    "organization of your files.\n\nPlease select a file within: " + root.getFullPathName() + " folder");
        return;
    }

    if (loadFile (chosen.getFullPathName()))
    {
        // In setlist mode a song that exists gets this file assigned, under the name
        // storedNameFor() gives for it relative to the lyrics folder.
        if (songLink.isSetlistMode() && songLink.getCurrentSong().exists)
            songLink.setCurrentSongLyricsFile (LyricsFiles::storedNameFor (root, chosen));
    }
}

bool ChordProViewer::saveFile (bool saveWithoutAsking)
{
    const auto root = lyricsFolder();
    if (! root.isDirectory())
        root.createDirectory();

    const auto song = songLink.getCurrentSong();
    const bool hasSong = song.exists;
    juce::File target;
    bool hasTarget = true;

    // The open file comes first, then one named after the current song. With neither, Unknown.pro
    // is just a suggestion: hasTarget turns false, so the chooser opens even when
    // saveWithoutAsking is set.
    if (currentFile.isNotEmpty())
        target = juce::File (currentFile);
    else if (hasSong)
        target = root.getChildFile (juce::File::createLegalFileName (song.name) + ".pro");
    else
    {
        target = root.getChildFile ("Unknown.pro");
        hasTarget = false;
    }

    if (! saveWithoutAsking || ! hasTarget)
    {
        const FileChooserService::Request request { FileChooserService::Mode::saveFile, "Save lyrics/chords file",
                                                    target, filePatterns, true, true };
        target = FileChooserService::choose (request);

        if (target == juce::File())
            return false;
    }

    // Rendering copies the editor's text into sourceText, which writeSource() writes.
    renderPage();
    lastSavedPath = target.getFullPathName();

    if (! writeSource (target))
        return false;

    showStatusInfo ("ChordPro file saved", true);
    // currentFile changes once the write has succeeded; after a failure the viewer keeps the file
    // it had.
    currentFile = lastSavedPath;

    // A file outside the lyrics folder is still saved and stays open here, and the result is true.
    // It is not assigned to the song.
    if (! LyricsFiles::isInside (root, target))
        DialogService::showMessage (DialogService::Icon::warning, "File not saved to the root lyrics/chord folder",
                                    "The file you selected is not within your selected root folder for song lyrics/chords files. "
                                    "You can assign files within that root folder only. This helps for better portability and "
                                    "organization of your files.\n\nYour file is saved, but the song will not be able to load it automatically.");
    else if (hasSong)
        songLink.setCurrentSongLyricsFile (LyricsFiles::storedNameFor (root, target));

    savedTextHash = textHash (document.getAllContent());
    return true;
}

// Goes to a fragment of the page already written, so nothing is rendered again. "Abs" with index 3
// gives "Abs_3"; an index of 0 or less uses the bare anchor, such as the key of a song part.
void ChordProViewer::scrollToAnchor (const juce::String& anchor, int index)
{
    const auto name = index > 0 ? anchor + "_" + juce::String (index) : anchor;
    browser->goToURL (pageUrl + "#" + name);
}

// Changes the source itself, unlike transposeBy(), which changes only the page. Callers set
// transposeAmount to 0 first, or the render at the end would transpose the new chords again.
void ChordProViewer::rewriteChords (int semitones, bool useSharps)
{
    auto lines = juce::StringArray::fromLines (document.getAllContent());
    // Working line by line keeps an unclosed bracket from pairing with one on a later line.
    for (auto& line : lines)
        line = ChordProParser::transposeBracketedChords (line, semitones, useSharps);

    sourceText = lines.joinIntoString ("\n");
    document.replaceAllContent (sourceText);
    tabs.setCurrentTabIndex (1);
    renderAndAutoSave();
}

// The amount stays within -11 to 11. A step past either end gives 0, because twelve semitones are
// an octave and the chord names start over: 11 up becomes 0, and so does -11 down.
void ChordProViewer::transposeBy (int step)
{
    if (step < 0)
        transposeAmount = transposeAmount <= -11 ? 0 : transposeAmount - 1;
    else
        transposeAmount = transposeAmount >= 11 ? 0 : transposeAmount + 1;

    updateTransposeLabel();
    renderPage();
}

//==============================================================================
void ChordProViewer::showSongList (bool show)
{
    // Without a song list the state stays off, whatever was asked for or stored.
    songsVisible = show && songList != nullptr;
    btnShowSongList.setToggleState (songsVisible, juce::dontSendNotification);
    btnShrinkSongList.setVisible (songsVisible);
    btnEnlargeSongList.setVisible (songsVisible);
    if (songList != nullptr)
        songList->setVisible (songsVisible);
    // The viewer's own size has not changed, so the layout has to be asked for directly.
    resized();
}

void ChordProViewer::stepSongListWidth (int delta)
{
    // Starts from the width on screen, which can be less than the stored one: in a window 300 wide
    // a setting of 300 shows as 236, and a step of -16 gives 220.
    const int current = songList != nullptr && songsVisible ? songList->getWidth() : splitterPosition;
    splitterPosition = delta > 0 ? juce::jmin (512, current + delta) : juce::jmax (128, current + delta);
    resized();
}

void ChordProViewer::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // Index 0 is the View tab. Changing to the editor needs no work.
    if (tabs.getCurrentTabIndex() == 0)
        renderAndAutoSave();
}

void ChordProViewer::buttonClicked (juce::Button* button)
{
    if (button == &btnShowSongList)              showSongList (! songsVisible);
    else if (button == &btnShrinkSongList)       stepSongListWidth (-16);
    else if (button == &btnEnlargeSongList)      stepSongListWidth (16);
    else if (button == &btnLoad)                 openFile();
    else if (button == &btnSave)                 saveFile (false);
    else if (button == &btnTransposeDown)        transposeBy (-1);
    else if (button == &btnTransposeUp)          transposeBy (1);
    else if (button == &btnMakeTransposePermanent || button == &btnAllFlat || button == &btnAllSharp)
    {
        // With no transposition there is nothing to make permanent. The flat and sharp buttons go
        // on, since they respell the chords even at 0.
        if (button == &btnMakeTransposePermanent && transposeAmount == 0)
            return;

        const int amount = transposeAmount;
        // The amount is copied and reset before the rewrite, which renders: with +2 left in place,
        // the page would show the chords 4 semitones up.
        transposeAmount = 0;
        // The sharp button alone asks for sharps; making a transposition permanent spells with
        // flats, like the flat button.
        rewriteChords (amount, button == &btnAllSharp);
        updateTransposeLabel();
        renderPage();
    }
    else if (button == &btnFontSmaller || button == &btnFontBigger)
    {
        auto* file = options();
        const int old = file->getIntValue (OptionKeys::cpFontSize, 10);
        const int now = styleSheet.changeFontSize (button == &btnFontBigger ? 1 : -1, old);
        // When the size comes back unchanged there is nothing to store.
        if (now != old)
        {
            file->setValue (OptionKeys::cpFontSize, now);
            file->saveIfNeeded();
        }
        takeStyleText();
        renderPage();
    }
    else if (button == &btnAutoFitImages)
    {
        auto* file = options();
        // The stored option, not the button, is the state that gets flipped. The image rule
        // follows it: removed if it was on, added if it was off.
        const bool old = file->getBoolValue (OptionKeys::cpAutoFitImg, true);
        btnAutoFitImages.setToggleState (! old, juce::dontSendNotification);
        file->setValue (OptionKeys::cpAutoFitImg, ! old);
        file->saveIfNeeded();
        if (old)
            styleSheet.removeImageRule();
        else
            styleSheet.addImageRule();
        takeStyleText();
        renderPage();
    }
    else if (button == &btnStayOnTop)
    {
        // Outside a document window the click does nothing and the option stays as stored. The new
        // state comes from the window itself, so button and option follow what it really does.
        if (auto* window = findParentComponentOfClass<juce::DocumentWindow>())
        {
            const bool onTop = ! window->isAlwaysOnTop();
            window->setAlwaysOnTop (onTop);
            btnStayOnTop.setToggleState (onTop, juce::dontSendNotification);
            options()->setValue (OptionKeys::cpStayOnTop, onTop);
            options()->saveIfNeeded();
        }
    }
}

void ChordProViewer::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff3a3a3a));
    const auto box = pnlControls.getBounds().toFloat();
    g.setColour (juce::Colours::black.withAlpha (0.4f));
    // A shadow one pixel to the right and two down, drawn first so that the panel covers most of
    // it.
    g.fillRoundedRectangle (box.translated (1.0f, 2.0f), 4.0f);
    g.setColour (juce::Colour (0xff2a2a2a));
    g.fillRoundedRectangle (box, 4.0f);

    g.setColour (juce::Colour (0x30f0ffff));
    const int w = getWidth();
    // These lines stand in the gaps between the button groups placed by resized(): w - 386 lies
    // between the save button, which ends at w - 394, and the transpose label at w - 383. Moving a
    // group means moving its line too.
    for (int x : { w - 386, w - 190, w - 132 })
        g.fillRect (x, 10, 2, 26);
}

void ChordProViewer::resized()
{
    const int w = getWidth(), h = getHeight();
    // The list leaves the tabs at least 64 pixels and takes none when hidden. At a width of 600 a
    // setting of 300 gives each of them 300.
    const int listWidth = songsVisible && songList != nullptr ? juce::jmin (splitterPosition, w - 64) : 0;
    if (songList != nullptr)
        songList->setBounds (0, 48, listWidth, h - 48);
    tabs.setBounds (listWidth, 48, w - listWidth, h - 48);
    btnShowSongList.setBounds (8, 12, 56, 24);
    btnShrinkSongList.setBounds (59 + 8, 12, 34, 24);
    btnEnlargeSongList.setBounds (87 + 16, 12, 34, 24);
    // From here on positions count from the right edge. At a width of 600 the load button starts
    // at 144, just past the song list buttons, which end at 137; a narrower window makes them
    // overlap.
    pnlControls.setBounds (w - 462, 6, 456, 32);
    btnLoad.setBounds (w - 456, 8, 28, 28);
    btnSave.setBounds (w - 422, 8, 28, 28);
    lblTranspose.setBounds (w - 383, 10, 80, 24);
    lblTransposeAmount.setBounds (w - 311, 10, 40, 24);
    btnTransposeDown.setBounds (w - 277, 10, 24, 24);
    btnTransposeUp.setBounds (w - 251, 10, 24, 24);
    btnMakeTransposePermanent.setBounds (w - 221, 11, 24, 24);
    btnAllFlat.setBounds (w - 184, 10, 24, 24);
    btnAllSharp.setBounds (w - 158, 10, 24, 24);
    lblFontSize.setBounds (w - 130, 10, 72, 24);
    btnFontSmaller.setBounds (w - 64, 10, 24, 24);
    btnFontBigger.setBounds (w - 38, 10, 24, 24);
    // These two buttons lie over the top strip of the tabs, which begins at 48. They are seen
    // there because they were added after the tabs.
    btnAutoFitImages.setBounds (w - 188, 50, 102, 18);
    btnStayOnTop.setBounds (w - 86, 50, 78, 18);
}
