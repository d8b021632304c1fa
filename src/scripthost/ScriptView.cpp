/*
 * Builds the script editor's content and connects its buttons to the script owner, to script files
 * and to the shared font. Tab 0 holds the live script; compileLiveTab selects it, hands its text
 * to the owner, compiles, and passes the result to showCompileResult, which writes the log and
 * marks the error. Loading, saving and templates act on the current tab instead. The font lives in
 * static fields: setFont changes them and broadcasts, and each subscribed view then updates its
 * editors through applyScriptEditorFont. Editors are looked up through the tabs on each use, so no
 * editor pointer is kept in the view.
 */
#include "scripthost/ScriptView.h"
#include "scripthost/CodeEditorTab.h"
#include "scripthost/KVScriptManager.h"
#include "scripthost/ScriptEditorWindow.h"
#include "scripthost/ScriptHostServices.h"
#include "base/AppProperties.h"
#include "base/DialogService.h"
#include "base/FileChooserService.h"
#include "base/KVOptionsFile.h"
#include "base/KorvaneNotificationSystem.h"
#include "base/NotificationNames.h"
#include "base/OptionKeys.h"
#include "base/SafeFileWriter.h"
#include "base/UserFolders.h"
#include "base/XmlFileReader.h"
#include "ui/KVFontProperties.h"
#include "ui/VantorLookAndFeel.h"

// The name stays empty until loadScriptEditorFontSettings or setFont fills it, so an editor given
// the font earlier needs it set again.
juce::String ScriptView::scriptEditorFontName;
int ScriptView::scriptEditorFontHeight = 12;
int ScriptView::scriptEditorFontStyle = 0;

namespace
{
constexpr int maxRecentScripts = 10;
const char* const scriptPattern = "*.kvscript";

juce::LookAndFeel& tabLookAndFeel()
{
    // One instance serves all views and outlives each of them; a view detaches its tabs from it on
    // destruction.
    static juce::LookAndFeel_V1 oldStyle;
    return oldStyle;
}

/** The icons of the view's buttons: simple line drawings of our own. */
std::unique_ptr<juce::Drawable> makeIcon (const juce::String& kind)
{
    juce::Path p;
    const auto stroke = juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    if (kind == "template")         // braces
    {
        p.startNewSubPath (9, 3);  p.quadraticTo (5, 3, 5, 8);  p.lineTo (5, 10); p.lineTo (3, 12); p.lineTo (5, 14);
        p.lineTo (5, 16); p.quadraticTo (5, 21, 9, 21);
        p.startNewSubPath (15, 3); p.quadraticTo (19, 3, 19, 8); p.lineTo (19, 10); p.lineTo (21, 12); p.lineTo (19, 14);
        p.lineTo (19, 16); p.quadraticTo (19, 21, 15, 21);
    }
    else if (kind == "helper")      // a magnifier
    {
        p.addEllipse (4, 4, 11, 11);
        p.startNewSubPath (13.5f, 13.5f); p.lineTo (20, 20);
    }
    else if (kind == "font")        // a letter A
    {
        p.startNewSubPath (4, 21); p.lineTo (12, 3); p.lineTo (20, 21);
        p.startNewSubPath (7.5f, 14); p.lineTo (16.5f, 14);
    }
    else if (kind == "load")        // an open folder
    {
        p.startNewSubPath (3, 19); p.lineTo (3, 6); p.lineTo (9, 6); p.lineTo (11, 8); p.lineTo (19, 8); p.lineTo (19, 11);
        p.startNewSubPath (3, 19); p.lineTo (7, 11); p.lineTo (22, 11); p.lineTo (18, 19); p.closeSubPath();
    }
    else if (kind == "save")        // a floppy
    {
        p.startNewSubPath (4, 4); p.lineTo (17, 4); p.lineTo (20, 7); p.lineTo (20, 20); p.lineTo (4, 20); p.closeSubPath();
        p.addRectangle (8, 4, 8, 5);
        p.addRectangle (7, 13, 10, 7);
    }
    else if (kind == "copy")        // an arrow into a page
    {
        p.addRectangle (12, 4, 9, 16);
        p.startNewSubPath (2, 12); p.lineTo (15, 12);
        p.startNewSubPath (11, 8); p.lineTo (15, 12); p.lineTo (11, 16);
    }
    else if (kind == "remove")      // minus (with the height of the others, so that it keeps their scale)
    {
        p.startNewSubPath (5, 12); p.lineTo (19, 12);
        // These zero-length strokes at y 5 and y 19 stretch the path's bounds to the 14 units of
        // the plus; the line alone has no height.
        p.startNewSubPath (12, 5); p.lineTo (12, 5);
        p.startNewSubPath (12, 19); p.lineTo (12, 19);
    }
    else                            // plus
    {
        p.startNewSubPath (5, 12); p.lineTo (19, 12);
        p.startNewSubPath (12, 5); p.lineTo (12, 19);
    }

    auto drawable = std::make_unique<juce::DrawablePath>();
    drawable->setPath (p);
    // Only the stroke is to show: a fill would close open shapes such as the braces and paint
    // their inside.
    drawable->setFill (juce::Colours::transparentBlack);
    drawable->setStrokeFill (juce::Colour (0xffe8e8e8));
    drawable->setStrokeType (stroke);
    return drawable;
}

// Gives null while the application properties do not exist; callers then keep their defaults and
// store nothing.
juce::PropertiesFile* options()
{
    auto* store = AppProperties::getInstanceIfCreated();
    return store != nullptr ? store->getPropertiesFile() : nullptr;
}

juce::RecentlyOpenedFilesList readRecentScripts()
{
    juce::RecentlyOpenedFilesList recent;
    // Set before the restore, so a longer stored list is cut to the limit, and a later addFile
    // drops the oldest entry once there are more than ten.
    recent.setMaxNumberOfItems (maxRecentScripts);
    if (auto* file = options())
        recent.restoreFromString (file->getValue (OptionKeys::recentScriptFiles));
    return recent;
}

/** The text of a script file; empty, after a box that says why, when it is not a
    regular text file of sensible size (a pipe would block the window for good). */
juce::String readScriptFile (const juce::File& file)
{
    juce::String text, problem;

    if (! readRegularTextFile (file, XmlReadLimits::maxTextFileBytes, text, &problem))
        DialogService::showMessage (DialogService::Icon::warning, "Script not loaded", file.getFullPathName() + "\n\n" + problem);

    return text;
}

bool fontSettingsRead = false;
} // namespace

//==============================================================================
void loadScriptEditorFontSettings()
{
    // Only the first call in the process reads the options. Later views take the static fields as
    // they are, so a font chosen in the meantime is not overwritten by the stored one.
    if (fontSettingsRead)
        return;
    fontSettingsRead = true;

    juce::String name ("<Monospaced>");
    int height = 12, style = 0;

    if (auto* file = options())
    {
        if (auto stored = file->getValue (OptionKeys::ScriptEditorFontName); stored.isNotEmpty())
            name = stored;
        height = file->getIntValue (OptionKeys::ScriptEditorFontHeight, 12);
        style = file->getIntValue (OptionKeys::ScriptEditorFontStyle, 0);
    }

    // The limit keeps an edited or damaged option usable: a stored height of 0 becomes 1, and 1000
    // becomes 400. The fields below are read back from this font rather than from the options, so
    // they describe what was really built.
    const juce::Font font (name, (float) juce::jlimit (1, 400, height), style);
    ScriptView::scriptEditorFontName = font.getTypefaceName();
    ScriptView::scriptEditorFontHeight = (int) font.getHeight();

    const auto styleName = font.getTypefaceStyle();
    // The bold or italic part may sit in the typeface's style name as well as in the font's flags,
    // so both are asked and the results joined as bits: "Bold Oblique" without underline gives
    // bold | italic, which is 3.
    ScriptView::scriptEditorFontStyle = (styleName.contains ("Bold") || font.isBold() ? juce::Font::bold : 0)
                                        | (styleName.contains ("Italic") || styleName.contains ("Oblique") || font.isItalic() ? juce::Font::italic : 0)
                                        | (font.isUnderlined() ? juce::Font::underlined : 0);
}

//==============================================================================
ScriptView::ScriptView (KVScriptManager* owner)
{
    btnCompile = std::make_unique<juce::TextButton> ("btnCompile");
    addAndMakeVisible (*btnCompile);
    btnCompile->setTooltip ("Compiles this script and runs its initialization callback ");
    btnCompile->setButtonText ("Compile");
    btnCompile->addListener (this);
    btnCompile->setColour (juce::TextButton::buttonColourId, juce::Colour (0xff006000));

    edtLog = std::make_unique<juce::TextEditor> ("edtLog");
    addAndMakeVisible (*edtLog);
    edtLog->setMultiLine (true, true);
    edtLog->setReturnKeyStartsNewLine (false);
    edtLog->setReadOnly (true);
    edtLog->setScrollbarsShown (true);
    edtLog->setCaretVisible (false);
    edtLog->setPopupMenuEnabled (true);
    edtLog->setText ({});

    tabs = std::make_unique<juce::TabbedComponent> (juce::TabbedButtonBar::TabsAtTop);
    addAndMakeVisible (*tabs);
    tabs->setTabBarDepth (30);

    // Each row ties a member to its component name and its icon kind. The kind "add" has no branch
    // of its own in makeIcon and gets the plus from the final else.
    const std::pair<std::unique_ptr<KVButton>*, std::pair<const char*, const char*>> buttons[] = {
        { &btnShowCodeHelper, { "btnShowCodeHelper", "helper" } },
        { &btnInsertTemplate, { "btnInsertTemplate", "template" } },
        { &btnCopyToRackspace, { "btnCopyToRackspace", "copy" } },
        { &btnRemoveTab, { "btnRemoveTab", "remove" } },
        { &btnAddTab, { "btnAddTab", "add" } },
        { &btnSaveSource, { "btnSaveSource", "save" } },
        { &btnLoad, { "btnLoad", "load" } },
        { &btnFont, { "btnFont", "font" } },
    };

    for (auto& b : buttons)
    {
        *b.first = std::make_unique<KVButton> (b.second.first);
        auto& button = **b.first;
        addAndMakeVisible (button);
        button.setButtonText ({});
        button.addListener (this);
        // release() gives up ownership here, so the view does not delete the drawable.
        button.setImage (makeIcon (b.second.second).release());
    }

    btnInsertTemplate->setTooltip ("Insert a code template");
    btnFont->setTooltip ("Change the font\n");
    btnLoad->setTooltip ("Load script from a file");
    btnSaveSource->setTooltip ("Save source code to file");
    btnCopyToRackspace->setTooltip ("Replace current Rackspace script with this one");
    btnRemoveTab->setTooltip ("Remove the current editor tab");
    btnAddTab->setTooltip ("Add a new editor tab");
    // These two buttons stay at the left edge whatever the width, so resized() does not place
    // them.
    btnShowCodeHelper->setBounds (40, 8, 28, 28);
    btnInsertTemplate->setBounds (8, 8, 28, 28);

    if (auto* lf = VantorLookAndFeel::getDefault())
        backgroundImage = lf->getBackgroundImage();
    // Must be set before addEditorTab below, which passes it to the new tab and takes the live
    // tab's name from it.
    scriptManager = owner;

    edtLog->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xfff5f5f5));
    edtLog->setColour (juce::TextEditor::textColourId, juce::Colour (0xff000000));
    tabs->setOutline (0);
    tabs->setLookAndFeel (&tabLookAndFeel());

    btnShowCodeHelper->setTooltip ("Code helper. (CTRL+SHIFT+SPACE)");

    addEditorTab();
    // Triggers resized(), which dereferences the buttons, the tabs and the log, so it has to come
    // after all of them are created.
    setSize (600, 400);

    loadScriptEditorFontSettings();

    // The callback holds this view's pointer, so the destructor has to unsubscribe.
    if (auto* bus = KorvaneNotificationSystem::getGlobalsBus())
        bus->subscribe (NotificationNames::scriptEditorFontChanged, this, [this] { applyScriptEditorFont(); });

    // The first tab was added before the font options were read, so its editor gets the font once
    // more.
    if (auto* editor = getCurrentCodeEditor())
        editor->setFont (getFont());
}

ScriptView::~ScriptView()
{
    // Done before anything is torn down, so that no font change reaches a view whose tabs are
    // going away.
    if (auto* bus = KorvaneNotificationSystem::getGlobalsBus())
        bus->unsubscribeAll (this);

    // JUCE expects a look and feel to be detached from a component before either of them is
    // destroyed.
    tabs->setLookAndFeel (nullptr);
}

void ScriptView::paint (juce::Graphics& g)
{
    if (backgroundImage.isValid())
    {
        g.setTiledImageFill (backgroundImage, 0, 0, 1.0f);
        g.fillAll();
    }
    else
    {
        g.fillAll (juce::Colour (0xffd3d3d3));
    }
}

void ScriptView::resized()
{
    // At the initial 600 x 400 the tabs cover y 40 to 322, the log x 8 to 498 and y 326 to 390,
    // and the Compile button starts at x 506, so the three never overlap. A change to one of these
    // offsets usually needs a matching change in its neighbours.
    const int w = getWidth(), h = getHeight();
    btnFont->setBounds (w - 215, 8, 28, 28);
    btnLoad->setBounds (w - 179, 8, 28, 28);
    btnSaveSource->setBounds (w - 147, 8, 28, 28);
    btnCopyToRackspace->setBounds (w - 109, 8, 28, 28);
    btnRemoveTab->setBounds (w - 72, 8, 28, 28);
    btnAddTab->setBounds (w - 40, 8, 28, 28);
    tabs->setBounds (8, 40, w - 16, h - 118);
    edtLog->setBounds (8, h - 74, w - 110, 64);
    btnCompile->setBounds (w - 94, h - 70, 80, 56);
}

//==============================================================================
juce::String ScriptView::getLiveTabName() const
{
    // An owner called "Piano" gives "Piano Script (Live)"; without an owner the name part is
    // empty.
    return (scriptManager != nullptr ? scriptManager->getScriptOwnerName() : juce::String()) + " Script" + liveTabSuffix;
}

void ScriptView::addEditorTab()
{
    auto* tab = new CodeEditorTab (scriptManager);
    // Asked before addTab, as the count would no longer be zero after it. The first tab becomes
    // the live one, and the rest of the class relies on it staying at index 0.
    const bool live = tabs->getNumTabs() == 0;

    // The last argument makes the tabbed component own the tab and delete it on removal, hence the
    // plain new above.
    tabs->addTab (live ? getLiveTabName() : juce::String ("New Script"),
                  juce::Colour (live ? liveTabColour : 0xffffffff), tab, true);
    tabs->setCurrentTabIndex (tabs->getNumTabs() - 1);

    tab->editor->setFont (getFont());
    tab->editor->repaint();
}

void ScriptView::removeCurrentEditorTab()
{
    const int index = tabs->getCurrentTabIndex();

    // Refuses the live tab at index 0 and also -1, which JUCE gives when no tab is current.
    if (tabs->getNumTabs() == 0 || index <= 0)
    {
        DialogService::showMessage (DialogService::Icon::info, "Cannot remove tab", "You cannot remove the active script tab.");
    }
    else
    {
        tabs->removeTab (index);
        // The right-hand neighbour moves into the freed index and becomes current, or the new last
        // tab if there is none: of three tabs, removing 1 selects 1, the former tab 2, and
        // removing 2 also selects 1.
        tabs->setCurrentTabIndex (juce::jmin (index, tabs->getNumTabs() - 1));
    }

    if (auto* editor = getCurrentCodeEditor())
        editor->grabKeyboardFocus();
}

KVCodeEditorComponent* ScriptView::getCodeEditor (int tabIndex) const
{
    // An index out of range gives a null component, which the cast passes on, so callers get null
    // rather than a wrong editor.
    auto* tab = dynamic_cast<CodeEditorTab*> (tabs->getTabContentComponent (tabIndex));
    return tab != nullptr ? tab->editor.get() : nullptr;
}

KVCodeEditorComponent* ScriptView::getCurrentCodeEditor() const
{
    return getCodeEditor (tabs->getCurrentTabIndex());
}

juce::String ScriptView::getCurrentTabText() const
{
    auto* editor = getCurrentCodeEditor();
    return editor != nullptr ? editor->getDocument().getAllContent() : juce::String();
}

void ScriptView::forEachCodeEditor (const std::function<void (KVCodeEditorComponent&)>& fn)
{
    for (int i = 0; i < tabs->getNumTabs(); ++i)
        if (auto* editor = getCodeEditor (i))
            fn (*editor);
}

//==============================================================================
void ScriptView::buttonClicked (juce::Button* button)
{
    if (auto* editor = getCurrentCodeEditor())
        editor->handleEscapeKey();

    if (button == btnCompile.get())
        compileLiveTab();
    else if (button == btnShowCodeHelper.get())
        triggerEditorShortcut();
    else if (button == btnInsertTemplate.get())
        showTemplateMenu();
    else if (button == btnCopyToRackspace.get())
        copyToLiveTab();
    else if (button == btnRemoveTab.get())
        removeCurrentEditorTab();
    else if (button == btnAddTab.get())
    {
        addEditorTab();
        if (auto* editor = getCurrentCodeEditor())
            editor->grabKeyboardFocus();
    }
    else if (button == btnSaveSource.get())
        saveScriptToFile();
    else if (button == btnLoad.get())
        loadScriptFile();
    else if (button == btnFont.get())
        launchFontPropertiesCallOut (getFont(), *btnFont, [this] (const juce::Font& f) { setFont (f); }, true, true);
}

void ScriptView::compileLiveTab()
{
    if (scriptManager == nullptr)
        return;

    // Selected first, because getCurrentTabText and showCompileResult both work on the current tab
    // and must meet the live script here.
    tabs->setCurrentTabIndex (0);
    edtLog->clear();

    auto* live = getCodeEditor (0);
    // Kept as a plain character offset, since the window may load the source anew below and a
    // position tied to the old text would not serve.
    const auto caret = live->getCaretPos().getPosition();
    const auto source = getCurrentTabText();

    // compile() takes no text, so the owner has to hold the new source before it is called.
    scriptManager->setSource (source);
    if (auto* window = scriptManager->getScriptEditorWindow())
        window->loadContent (source);

    KVScriptCompiler::Result result;
    scriptManager->compile (result, true);

    // Only a success puts the caret back where the user left it; after a failure showCompileResult
    // may move it to the error instead.
    if (result.status == CompileStatus::succeeded)
        live->moveCaretTo (juce::CodeDocument::Position (live->getDocument(), caret), false);

    juce::Logger::writeToLog ("Script editor compiled " + scriptManager->getScriptOwnerName() + ": " + result.message);
    showCompileResult (result);
}

void ScriptView::showCompileResult (const KVScriptCompiler::Result& result)
{
    // Clamped because the status indexes logColours, which has three entries.
    const int status = juce::jlimit (0, 2, (int) result.status);
    edtLog->setColour (juce::TextEditor::textColourId, juce::Colour (logColours[status]));
    const int errorLine = result.status == CompileStatus::failed ? result.line - 1 : -1;

    auto* editor = getCurrentCodeEditor();
    if (editor == nullptr)
        return;

    auto& doc = editor->getDocument();
    auto message = result.message;

    // The compiler counts columns from 1, as its messages show them.
    const int index = result.column - 1;

    // Code templates contain placeholders that start with '<', so a syntax error at that character
    // often means one was left in. If findPlaceholder confirms it at the column, a message that
    // tells the user what to do replaces the compiler's; otherwise the compiler's text stays.
    if (message.contains ("Syntax Error") && message.contains ("'<'"))
    {
        // The line number comes from the compile result and is checked against the document, which
        // may be shorter; an empty text is searched otherwise.
        const auto lineText = result.line - 1 >= 0 && result.line - 1 < doc.getNumLines()
                                  ? doc.getLine (result.line - 1).trimCharactersAtEnd ("\r\n") : juce::String();
        int found;
        juce::String placeholder;

        if (index >= 0 && findPlaceholder (lineText, index, found, placeholder, true))
        {
            message = "Syntax Error: Line " + juce::String (result.line) + ", Col " + juce::String (result.column)
                      + ": Code template " + placeholder + " not replaced. \n"
                      + "Press TAB within the editor to highlight a template and replace it.";
            editor->moveCaretTo ({ doc, result.line - 1, index }, false);
        }
    }
    else if (result.line - 1 >= 0 && index >= 0)
    {
        // A result without a position, with line or column 0, fails the test above and leaves the
        // caret alone.
        editor->moveCaretTo ({ doc, result.line - 1, index }, false);
    }

    // Text is added at the end, so a caller that wants an empty log clears it first, as
    // compileLiveTab does. JUCE uses the colour and font in force when text is inserted, so both
    // are set before the insertion and older lines keep their look.
    edtLog->moveCaretToEnd();
    edtLog->setFont (edtLog->getFont().boldened());
    edtLog->insertTextAtCaret (message + "\n");

    // Called for every outcome: the -1 of a success or warning replaces the mark left by an
    // earlier failure.
    editor->setErrorLine (errorLine);
    editor->grabKeyboardFocus();
}

void ScriptView::showTemplateMenu()
{
    auto* editor = getCurrentCodeEditor();
    if (editor == nullptr)
        return;

    juce::PopupMenu menu;
    editor->buildTemplateMenu (menu, scriptManager);

    // The menu returns at once and answers later. If the tab has been removed by then, this
    // pointer is null and the choice is dropped.
    juce::Component::SafePointer<KVCodeEditorComponent> target (editor);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (btnInsertTemplate.get()), [target] (int chosen)
    {
        if (auto* e = target.getComponent())
        {
            e->performPopupMenuAction (chosen);
            e->grabKeyboardFocus();
        }
    });
}

void ScriptView::copyToLiveTab()
{
    auto* live = getCodeEditor (0);
    if (live == nullptr)
        return;

    // The text has to be read before the tab switch; afterwards the live tab would be copied onto
    // itself. The owner's script stays unchanged until the next compile.
    live->loadContent (getCurrentTabText());
    tabs->setCurrentTabIndex (0);
}

void ScriptView::triggerEditorShortcut()
{
    if (auto* editor = getCurrentCodeEditor())
    {
        editor->grabKeyboardFocus();
        // Sends the editor the same key press as the keyboard shortcut, so the button and the keys
        // share one path.
        editor->keyPressed (juce::KeyPress (juce::KeyPress::spaceKey,
                                            juce::ModifierKeys::shiftModifier | juce::ModifierKeys::ctrlModifier, ' '));
    }
}

//==============================================================================
juce::String ScriptView::tabNameForFile (const juce::File& file)
{
    return file.getFileNameWithoutExtension();
}

void ScriptView::renameCurrentTabForFile (const juce::File& file)
{
    const int index = tabs->getCurrentTabIndex();
    // The live tab keeps the name of its owner whatever file is loaded into it or saved from it.
    if (index > 0)
        tabs->setTabName (index, tabNameForFile (file));
}

void ScriptView::loadScriptFile (const juce::File& given)
{
    juce::String text;

    if (given != juce::File())
    {
        // The tab takes the name even if the file does not exist; its text then stays as it was.
        renameCurrentTabForFile (given);
        if (given.existsAsFile())
            text = readScriptFile (given);
    }
    else
    {
        auto recent = readRecentScripts();

        const FileChooserService::Request request { FileChooserService::Mode::openFile, "Select a script to load",
                                                    recent.getNumFiles() > 0 ? recent.getFile (0) : juce::File(), scriptPattern, true, true };

        const auto chosen = FileChooserService::choose (request);

        if (chosen != juce::File())
        {
            // addFile puts the choice at the front of the list, which is where the next chooser
            // starts. The list is a local copy, so it has to be written back to the options.
            recent.addFile (chosen);
            if (auto* file = options())
                file->setValue (OptionKeys::recentScriptFiles, recent.toString());
            renameCurrentTabForFile (chosen);
            text = readScriptFile (chosen);
        }
    }

    auto* editor = getCurrentCodeEditor();
    if (editor == nullptr)
        return;

    // Empty text stands for a cancelled chooser, a missing file or a failed read as well as an
    // empty file, and in each case the editor keeps its content.
    if (text.isNotEmpty())
        editor->loadContent (text);

    editor->grabKeyboardFocus();
}

juce::Result ScriptView::writeScriptFile (const juce::File& file, const juce::String& text)
{
    // All line ends become LF first. Replacing LF directly would turn an existing CR LF into CR CR
    // LF.
    const auto crlf = text.replace ("\r\n", "\n").replace ("\r", "\n").replace ("\n", "\r\n");
    return SafeFileWriter::write (file, crlf);
}

void ScriptView::saveScriptToFile()
{
    const auto recent = readRecentScripts();
    juce::File folder;

    // Starts beside the script loaded most recently, or in the scripts folder when there is none,
    // which is created if missing.
    if (recent.getNumFiles() > 0)
        folder = recent.getFile (0).getParentDirectory();
    else
        folder = juce::File (getScriptsFolder());

    if (! folder.isDirectory())
        folder.createDirectory();

    const int index = tabs->getCurrentTabIndex();
    // The live mark is not part of the file name: "Piano Script (Live)" is proposed as "Piano
    // Script".
    const auto proposed = tabs->getTabNames()[index].replace (liveTabSuffix, {});

    const FileChooserService::Request request { FileChooserService::Mode::saveFile, "Save script to file",
                                                folder.getChildFile (proposed), scriptPattern, true, false };

    const auto chosen = FileChooserService::choose (request);
    if (chosen == juce::File())
        return;

    const auto written = writeScriptFile (chosen, getCurrentTabText());

    if (written.failed())
    {
        DialogService::showMessage (DialogService::Icon::warning, "Error",
                                    "The script could not be saved.\n\n" + written.getErrorMessage());
        return;
    }

    renameCurrentTabForFile (chosen);
}

//==============================================================================
juce::Font ScriptView::getFont() const
{
    return juce::Font (scriptEditorFontName, (float) scriptEditorFontHeight, scriptEditorFontStyle);
}

void ScriptView::setFont (const juce::Font& newFont)
{
    scriptEditorFontName = newFont.getTypefaceName();
    // The cast drops fractions, so a height of 13.7 is kept as 13.
    scriptEditorFontHeight = (int) newFont.getHeight();
    scriptEditorFontStyle = newFont.getStyleFlags();

    // This view's editors are not touched here; they change with those of the other views when the
    // message arrives. Without a broadcaster only the static fields change.
    if (auto* broadcaster = KorvaneNotificationSystem::getGlobalsBroadcaster())
        broadcaster->sendActionMessage (NotificationNames::scriptEditorFontChanged);
}

void ScriptView::applyScriptEditorFont()
{
    const auto font = getFont();
    forEachCodeEditor ([&font] (KVCodeEditorComponent& editor)
    {
        editor.setFont (font);
        editor.repaint();
    });

    // Runs in each view that gets the message, so the same values may be stored several times.
    if (auto* store = AppProperties::getInstanceIfCreated())
        store->setScriptEditorFont (scriptEditorFontName, scriptEditorFontHeight, scriptEditorFontStyle);
}
