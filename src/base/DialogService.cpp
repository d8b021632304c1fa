#include "base/DialogService.h"

#include <cstdlib>
#include <iostream>

namespace
{
DialogService::Handler& currentHandler()
{
    static DialogService::Handler handler;
    return handler;
}

juce::MessageBoxIconType toJuceIcon (DialogService::Icon icon)
{
    switch (icon)
    {
        case DialogService::Icon::info:     return juce::MessageBoxIconType::InfoIcon;
        case DialogService::Icon::warning:  return juce::MessageBoxIconType::WarningIcon;
        case DialogService::Icon::question: return juce::MessageBoxIconType::QuestionIcon;
        case DialogService::Icon::none:     break;
    }
    return juce::MessageBoxIconType::NoIcon;
}

int clampAnswer (int answer, const DialogService::Request& request)
{
    return juce::jlimit (0, juce::jmax (0, request.buttons.size() - 1), answer);
}
} // namespace

int DialogService::show (const Request& original)
{
    auto request = original;
    return showAndEdit (request);
}

int DialogService::showAndEdit (Request& request)
{
    if (request.buttons.isEmpty())
        request.buttons.add ("OK");

    if (auto& handler = currentHandler())
        return clampAnswer (handler (request), request);

    if (const char* automatic = std::getenv ("KV_DIALOG_ANSWER"))
    {
        const auto line = "Dialog: " + request.title + ": " + request.message.replace ("\n", "\\n");
        std::cerr << line << std::endl;
        juce::Logger::writeToLog (line);
        return clampAnswer (juce::String (automatic).getIntValue(), request);
    }

    JUCE_ASSERT_MESSAGE_THREAD

    // Our own look-and-feel draws the box even where native alert windows are on.
    auto& lookAndFeel = juce::LookAndFeel::getDefaultLookAndFeel();
    const bool wasNative = lookAndFeel.isUsingNativeAlertWindows();
    lookAndFeel.setUsingNativeAlertWindows (false);

    juce::AlertWindow box (request.title, request.message, toJuceIcon (request.icon));
    const int last = request.buttons.size() - 1;

    if (request.hasTextField)
    {
        box.addTextEditor ("text", request.text);
        if (auto* editor = box.getTextEditor ("text"))
            editor->setInputRestrictions (juce::jmax (0, request.maxTextLength), request.allowedCharacters);
    }

    juce::OwnedArray<juce::ToggleButton> toggles;
    for (auto& t : request.toggles)
    {
        auto* toggle = toggles.add (new juce::ToggleButton (t.text));
        toggle->setToggleState (t.state, juce::dontSendNotification);
        toggle->setSize (juce::jmax (300, box.getWidth()), 24);
        box.addCustomComponent (toggle);
    }

    for (int i = 0; i <= last; ++i)
        box.addButton (request.buttons[i], i + 1,
                       i == 0 ? juce::KeyPress (juce::KeyPress::returnKey) : juce::KeyPress(),
                       i == last ? juce::KeyPress (juce::KeyPress::escapeKey) : juce::KeyPress());

   #if JUCE_MODAL_LOOPS_PERMITTED
    const int result = box.runModalLoop();
   #else
    const int result = 0;
   #endif

    lookAndFeel.setUsingNativeAlertWindows (wasNative);

    if (request.hasTextField)
        request.text = box.getTextEditorContents ("text");
    for (size_t i = 0; i < request.toggles.size(); ++i)
        request.toggles[i].state = toggles[(int) i]->getToggleState();

    return result > 0 ? result - 1 : last;
}

void DialogService::showMessage (Icon icon, const juce::String& title, const juce::String& message)
{
    show ({ icon, title, message, { "OK" } });
}

DialogService::Handler DialogService::setHandler (Handler handler)
{
    auto previous = std::move (currentHandler());
    currentHandler() = std::move (handler);
    return previous;
}

DialogService::ScopedHandler::ScopedHandler (int answer)
    : ScopedHandler ([answer] (const Request&) { return answer; })
{
}

DialogService::ScopedHandler::ScopedHandler (Handler answerer)
{
    previous = setHandler ([this, answerer] (Request& r)
                           {
                               requests.push_back (r);
                               return answerer (r);
                           });
}

DialogService::ScopedHandler::~ScopedHandler()
{
    setHandler (std::move (previous));
}
