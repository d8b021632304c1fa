#pragma once

#include "script/compiler/KVScriptCompiler.h"
#include "ui/IFontProperties.h"
#include "ui/KVButton.h"
#include <juce_gui_basics/juce_gui_basics.h>

class KVScriptManager;
class KVCodeEditorComponent;
class CodeEditorTab;

/**
    The content of a script editor window: the owner's script in the live tab (tab 0)
    beside any number of scratch tabs, the Compile button with a small log under the
    tabs, and icon buttons for templates, the code helper, loading and saving
    "*.kvscript" files, adding and removing tabs, copying a scratch tab into the live
    tab and the editor font, which all script editors share.

    Compile always takes the live tab: its text becomes the owner's script, which is
    compiled and initialised on the message thread; the log shows the outcome in the
    status colour and a syntax error puts the caret and the error band on its line.

    Script files are written whole or not at all, UTF-8 without a byte order mark and
    with CR LF line ends; a failed write is reported and the tab keeps its name.

    Threads: message thread.
*/
class ScriptView : public juce::Component,
                   public juce::Button::Listener,
                   public IFontProperties
{
public:
    explicit ScriptView (KVScriptManager* owner);
    ~ScriptView() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    //==============================================================================
    void addEditorTab();
    void removeCurrentEditorTab();

    /** The whole text of the current tab. */
    juce::String getCurrentTabText() const;

    /** Shows a compile result in the log, moves the caret to an error and marks its
        line. */
    void showCompileResult (const KVScriptCompiler::Result& result);

    /** Compiles the live tab as the Compile button does. */
    void compileLiveTab();

    /** Loads a script file into the current tab; without a file, asks for one. */
    void loadScriptFile (const juce::File& file = {});

    /** Asks for a file and writes the current tab's text to it. */
    void saveScriptToFile();

    /** Opens the code helper of the current tab's editor. */
    void triggerEditorShortcut();

    void forEachCodeEditor (const std::function<void (KVCodeEditorComponent&)>& fn);

    KVCodeEditorComponent* getCodeEditor (int tabIndex) const;
    KVCodeEditorComponent* getCurrentCodeEditor() const;
    juce::TabbedComponent& getTabs() noexcept                  { return *tabs; }
    juce::TextEditor& getLog() noexcept                        { return *edtLog; }
    KVScriptManager* getScriptManager() const noexcept         { return scriptManager; }

    /** The live tab's name for the owner: its name + " Script (Live)". */
    juce::String getLiveTabName() const;

    //==============================================================================
    juce::Font getFont() const override;
    void setFont (const juce::Font& newFont) override;

    /** The font all script editors share. */
    static juce::String scriptEditorFontName;
    static int scriptEditorFontHeight;
    static int scriptEditorFontStyle;

    /** Writes script text to a file: CR LF line ends, UTF-8 without a byte order mark,
        whole or not at all. */
    static juce::Result writeScriptFile (const juce::File& file, const juce::String& text);

    /** The name a tab takes from a script file: the file name without its extension. */
    static juce::String tabNameForFile (const juce::File& file);

    const juce::String liveTabSuffix { " (Live)" };

    static constexpr juce::uint32 liveTabColour = 0xff006400;
    static constexpr juce::uint32 logColours[3] = { 0xff000000, 0xff8b0000, 0xff006400 };

private:
    void applyScriptEditorFont();
    void showTemplateMenu();
    void copyToLiveTab();
    void renameCurrentTabForFile (const juce::File& file);

    KVScriptManager* scriptManager = nullptr;
    juce::Image backgroundImage;

    std::unique_ptr<juce::TextButton> btnCompile;
    std::unique_ptr<juce::TextEditor> edtLog;
    std::unique_ptr<juce::TabbedComponent> tabs;
    std::unique_ptr<KVButton> btnShowCodeHelper, btnInsertTemplate, btnCopyToRackspace, btnRemoveTab,
                              btnAddTab, btnSaveSource, btnLoad, btnFont;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScriptView)
};

/** Reads the script editor font options once per process. */
void loadScriptEditorFontSettings();
