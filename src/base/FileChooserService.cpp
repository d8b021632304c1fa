#include "base/FileChooserService.h"

#include <cstdlib>
#include <iostream>
#include <utility>

std::atomic<bool> fileChooserShowing { false };

namespace
{
FileChooserService::Handler& currentHandler()
{
    static FileChooserService::Handler handler;
    return handler;
}

/** Sets the flag for the request's lifetime when it asks for it. */
struct ShowingFlag
{
    explicit ShowingFlag (bool set) : active (set)    { if (active) fileChooserShowing = true; }
    ~ShowingFlag()                                     { if (active) fileChooserShowing = false; }

    const bool active;
};

#if JUCE_MODAL_LOOPS_PERMITTED
/** The file name field of a file browser (its only text field). */
juce::TextEditor* fileNameField (juce::Component& browser)
{
    for (auto* child : browser.getChildren())
        if (auto* field = dynamic_cast<juce::TextEditor*> (child))
            return field;

    return nullptr;
}

/** A chooser of several files where no chooser of the desktop is available. JUCE's own
    keeps the file name field read-only once several files may be picked, so a name
    typed there went nowhere: here the field takes the keyboard when the chooser opens
    and a typed name (Return or OK) opens that file, while files picked in the list
    still come back together. */
juce::Array<juce::File> chooseSeveralFiles (const FileChooserService::Request& request)
{
    const int flags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles
                    | juce::FileBrowserComponent::canSelectMultipleItems;
    juce::WildcardFileFilter filter (request.patterns, {}, {});
    juce::FileBrowserComponent browser (flags, request.initialLocation, &filter, nullptr);
    // The box takes the keyboard's focus when it opens and when its window gains it; it
    // hands it on to the name field at once, so that no key typed right then is lost.
    struct SeveralFilesBox : public juce::FileChooserDialogBox
    {
        using juce::FileChooserDialogBox::FileChooserDialogBox;

        void focusGained (FocusChangeType) override
        {
            if (field != nullptr && field->isShowing())
                field->grabKeyboardFocus();
        }

        juce::Component::SafePointer<juce::TextEditor> field;
    };

    SeveralFilesBox box (request.title, {}, browser, false,
                         browser.findColour (juce::AlertWindow::backgroundColourId), nullptr);

    juce::Component::SafePointer<juce::TextEditor> field (fileNameField (browser));
    box.field = field;

    if (field != nullptr)
        field->setReadOnly (false);

    // The field takes the keyboard once the chooser is up: its modal state takes the
    // focus first, and the desktop gives a window the focus only once it is mapped
    // (late on a busy machine), so the field asks again until its window has held the
    // focus once; after that the performer decides where the keyboard goes.
    struct FocusTaker : public juce::Timer
    {
        juce::Component::SafePointer<juce::TextEditor> target;

        void timerCallback() override
        {
            if (target == nullptr)
                return stopTimer();

            auto* peer = target->getPeer();

            if (target->isShowing() && peer != nullptr && peer->isFocused() && target->hasKeyboardFocus (false))
                return stopTimer();

            if (target->isShowing())
                target->grabKeyboardFocus();
        }
    } focusTaker;

    focusTaker.target = field;
    focusTaker.startTimer (50);

    juce::Array<juce::File> chosen;

    if (! box.show())
        return chosen;

    // An editable field names one file, relative to the folder shown; read-only again,
    // the browser reports the files picked in the list, whose names the field then shows.
    const auto typed = field != nullptr ? field->getText().trim() : juce::String();
    const auto typedFile = browser.getSelectedFile (0);

    if (field != nullptr)
        field->setReadOnly (true);

    juce::StringArray pickedNames;

    for (int i = 0; i < browser.getNumSelectedFiles(); ++i)
    {
        const auto file = browser.getSelectedFile (i);
        chosen.add (file);
        pickedNames.add (file.getRelativePathFrom (browser.getRoot()));
    }

    if (typed.isNotEmpty() && typed != pickedNames.joinIntoString (", "))
    {
        chosen.clear();

        if (typedFile.existsAsFile())
            chosen.add (typedFile);
    }

    return chosen;
}
#endif
} // namespace

juce::File FileChooserService::choose (const Request& request)
{
    return chooseMultiple (request)[0];
}

juce::Array<juce::File> FileChooserService::chooseMultiple (const Request& request)
{
    const ShowingFlag flag (request.setsChooserShowingFlag);
    juce::Array<juce::File> chosen;

    if (auto& handler = currentHandler())
    {
        if (auto file = handler (request); file && *file != juce::File())
            chosen.add (*file);

        return chosen;
    }

    if (const char* automatic = std::getenv ("KV_FILE_CHOOSER_ANSWER"))
    {
        const auto line = "FileChooser: " + request.title;
        std::cerr << line << std::endl;
        juce::Logger::writeToLog (line);

        for (auto& path : juce::StringArray::fromLines (juce::String::fromUTF8 (automatic)))
            if (juce::File::isAbsolutePath (path))
                chosen.add (juce::File (path));

        if (request.mode != Mode::openFiles)
            chosen.removeRange (1, chosen.size());

        return chosen;
    }

    JUCE_ASSERT_MESSAGE_THREAD

   #if JUCE_MODAL_LOOPS_PERMITTED
    juce::FileChooser chooser (request.title, request.initialLocation, request.patterns, true);

    if (request.mode == Mode::openFiles && ! juce::FileChooser::isPlatformDialogAvailable())
    {
        chosen = chooseSeveralFiles (request);
    }
    else if (request.mode == Mode::openFiles)
    {
        if (chooser.browseForMultipleFilesToOpen())
            chosen = chooser.getResults();
    }
    else if (request.mode == Mode::openFolder)
    {
        if (chooser.browseForDirectory())
            chosen.add (chooser.getResult());
    }
    else if (request.mode == Mode::openFile ? chooser.browseForFileToOpen()
                                            : chooser.browseForFileToSave (request.warnAboutOverwriting))
    {
        chosen.add (chooser.getResult());
    }
   #endif

    return chosen;
}

FileChooserService::Handler FileChooserService::setHandler (Handler handler)
{
    return std::exchange (currentHandler(), std::move (handler));
}

FileChooserService::ScopedHandler::ScopedHandler (Handler answerer)
    : RecordingHandlerScope (&FileChooserService::setHandler, std::move (answerer))
{
}
