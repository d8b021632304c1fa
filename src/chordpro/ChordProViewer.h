#pragma once

#include "chordpro/ChordProPageFolder.h"
#include "chordpro/ChordProParser.h"
#include "chordpro/KVChordProBrowser.h"
#include "chordpro/KVChordProStyleSheet.h"
#include "chordpro/KVChordProTokenizer.h"
#include "chordpro/LyricsSongLink.h"
#include "ui/KVButton.h"

#include <juce_gui_extra/juce_gui_extra.h>

/**
    The content of the lyrics window: a lyrics-and-chords text shown as a page ("View")
    and edited as source ("Edit"), with transposition, font size, image fitting, and
    opening and saving of files inside the lyrics folder. Every render writes a new
    page file (ChordProPageFolder) and sends the browser there; edits are written back
    to the loaded file when "View" is shown again, before another file is loaded, and
    when the window is hidden or closed.

    The page is made inert: it begins with a content security policy that forbids
    scripts, frames and remote loads, since directive values and included files reach
    it as written. Files are read and written only inside the lyrics folder
    (LyricsFiles); writes go through SafeFileWriter and a failed one is reported.

    The viewer reaches the current song through the LyricsSongLink it is built with.

    Threads: message thread.
*/
class ChordProViewer : public juce::Component,
                       public juce::ChangeListener,
                       public juce::Button::Listener
{
public:
    explicit ChordProViewer (LyricsSongLink& songLink);
    ~ChordProViewer() override;

    /** "SONGS": opens or closes the song list; the width buttons step it by 16. */
    void showSongList (bool show);
    void stepSongListWidth (int delta);
    bool songsVisible = false;
    int splitterPosition = 300;
    std::unique_ptr<juce::Component> songList;

    bool loadFile (const juce::String& path);
    void clear();
    void openFile();
    /** Writes the source; false (and a warning) when it could not be written. */
    bool saveFile (bool saveWithoutAsking);
    void scrollToAnchor (const juce::String& anchor, int index);
    void renderPage();
    void renderAndAutoSave();
    void rewriteChords (int semitones, bool useSharps);

    void transposeBy (int step);

    /** Puts the page (security policy, style, body) into pageText; a text larger than
        the parser takes gives a notice page that says so. */
    void buildPage();

    /** Puts a page with a title and a line of text into pageText. */
    void buildNotice (const juce::String& title, const juce::String& text);

    /** Code points folded as hash x 101 + c in 64 bits; "" gives 0. */
    static juce::uint64 textHash (const juce::String& text);

    /** The lyrics folder (option "chordFolder"). */
    static juce::File lyricsFolder();

    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void buttonClicked (juce::Button*) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    static constexpr const char* placeholderSource = "{title: }\n{subtitle:Click on the 'Open File' button to load a lyrics/chords file.}";
    static constexpr const char* securityPolicy =
        "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; img-src file: data:; style-src 'unsafe-inline'; "
        "script-src 'none'; frame-src 'none'; object-src 'none'\">\n";
    static constexpr const char* filePatterns = "*.kvchord;*.cpro;*.chopro;*.pro;*.crd;*.cho;*.txt";

    juce::CodeDocument document;
    KVChordProTokenizer tokenizer { document };
    juce::CodeEditorComponent codeEditor { document, &tokenizer };
    juce::TabbedComponent tabs { juce::TabbedButtonBar::TabsAtTop };
    KVChordProBrowser* browser = nullptr;   ///< owned by the tabs

    juce::String sourceText;
    ChordProParser parser;
    KVChordProStyleSheet styleSheet;
    juce::String styleText;
    int transposeAmount = 0;
    juce::String currentFile, lastSavedPath;
    juce::uint64 savedTextHash = 0;
    juce::String pageUrl;
    juce::File pageFile;
    int anchorCount = 0;

    KVButton btnLoad { "btnLoad" }, btnSave { "btnSave" };
    KVButton btnTransposeDown { "btnTransposeDown" }, btnTransposeUp { "btnTransposeUp" };
    KVButton btnMakeTransposePermanent { "btnMakeTransposePermanent" }, btnAllFlat { "btnAllFlat" }, btnAllSharp { "btnAllSharp" };
    KVButton btnFontSmaller { "btnFontSmaller" }, btnFontBigger { "btnFontBigger" };
    juce::TextButton btnAutoFitImages { "AUTO FIT IMAGES" }, btnStayOnTop { "KEEP ON TOP" };
    juce::TextButton btnShowSongList { "SONGS" }, btnShrinkSongList { "<-|" }, btnEnlargeSongList { "|->" };
    juce::Label lblTransposeAmount { "lblTransposeAmount", "0" };

    ChordProPageFolder pages;
    juce::MemoryOutputStream pageText;   ///< the page being written, used again for each one

private:
    LyricsSongLink& songLink;   ///< the current song; it also makes the song list
    juce::Label lblTranspose { "new label", "Transpose:" }, lblFontSize { "new label", "Font size:" };
    juce::Component pnlControls;
    juce::LookAndFeel_V1 tabLook;

    void showPage();
    void updateTransposeLabel();
    void takeStyleText();
    bool writeSource (const juce::File& file);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChordProViewer)
};
