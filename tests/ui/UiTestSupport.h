#pragma once

// Synthetic mouse events and small helpers for the UI toolkit's tests.

#include "MessagePump.h"
#include "WidgetLookDoubles.h"
#include "ui/DefaultLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace uitest
{
/** A mouse event on the component at a position (local coordinates). */
inline juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> position,
                                 juce::ModifierKeys mods = {}, juce::Point<float> downPosition = {},
                                 bool dragged = false, int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), position, mods,
             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
             &c, &c, now, downPosition, now, clicks, dragged };
}

/** A press and release at the centre, as a click. */
inline void click (juce::Component& c, juce::ModifierKeys mods = {})
{
    const auto centre = c.getLocalBounds().getCentre().toFloat();
    const auto down = mods.withFlags (juce::ModifierKeys::leftButtonModifier);
    c.mouseDown (mouseAt (c, centre, down, centre));
    c.mouseUp (mouseAt (c, centre, mods, centre));
}

/** The component drawn into an image of its size. */
inline juce::Image render (juce::Component& c)
{
    return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
}

/** The system's own look-and-feel as the default while it lives, as in the application,
    so that screenshots show what a performer sees. It is the process's catalogue owner
    (a look-and-feel of its own made here would take the catalogue and leave later
    tests with empty tables); the default it found is put back afterwards. */
struct SystemLook
{
    SystemLook() : look (kvtest::catalogueLookAndFeel()), previous (juce::LookAndFeel::getDefaultLookAndFeel())
    {
        juce::LookAndFeel::setDefaultLookAndFeel (&look);
    }

    ~SystemLook()   { juce::LookAndFeel::setDefaultLookAndFeel (&previous); }

    DefaultLookAndFeel& look;
    juce::LookAndFeel& previous;
};

/** A top-level window on the (Xvfb) desktop holding a component, for focus and modal tests. */
struct DesktopHost
{
    explicit DesktopHost (juce::Component& content, int w = 400, int h = 300)
    {
        window.setSize (w, h);
        window.addAndMakeVisible (content);
        window.addToDesktop (juce::ComponentPeer::windowIsTemporary);
        window.setVisible (true);
        window.toFront (true);
        kvtest::pump (30);
    }

    ~DesktopHost()
    {
        window.removeAllChildren();
        window.removeFromDesktop();
    }

    juce::Component window;
};

/** A call-out box over a small window on the desktop, modal as the application's are;
    `box` becomes null once the box has gone. */
struct CallOutOnDesktop
{
    CallOutOnDesktop()
    {
        parent.setSize (300, 300);
        parent.addToDesktop (0);
        parent.setVisible (true);

        auto content = std::make_unique<juce::Component>();
        content->setSize (50, 50);
        box = &juce::CallOutBox::launchAsynchronously (std::move (content), { 10, 10, 5, 5 }, &parent);
        kvtest::pump();
    }

    juce::Component parent;
    juce::Component::SafePointer<juce::CallOutBox> box;
};
} // namespace uitest

namespace uitest
{
/** Runs the action on the topmost modal component once it is showing (polled from the
    message loop, so it also runs inside a modal loop). The action returns true when it
    is done, false to be called again on the next poll. An action may pump the message
    loop itself: the poll does not call it again while it runs. */
inline void whenModalShows (std::function<bool (juce::Component& modal)> action, int pollMs = 20)
{
    struct Poller : public juce::Timer
    {
        explicit Poller (std::function<bool (juce::Component&)> a) : act (std::move (a)) { startTimer (20); }

        void timerCallback() override
        {
            auto* manager = juce::ModalComponentManager::getInstance();

            if (manager->getNumModalComponents() == 0)
                return;

            auto* modal = manager->getModalComponent (0);

            if (modal == nullptr || ! modal->isShowing() || running)
                return;

            const juce::ScopedValueSetter<bool> busy (running, true);
            if (act (*modal))
            {
                stopTimer();
                juce::MessageManager::callAsync ([this] { delete this; });
            }
        }

        std::function<bool (juce::Component&)> act;
        bool running = false;
    };

    juce::ignoreUnused (pollMs);
    new Poller (std::move (action));
}

/** The first descendant of a type (and name, when given). */
template <typename Type>
Type* find (juce::Component& root, const juce::String& name = {})
{
    for (auto* child : root.getChildren())
    {
        if (auto* typed = dynamic_cast<Type*> (child); typed != nullptr && (name.isEmpty() || child->getName() == name))
            return typed;

        if (auto* deeper = find<Type> (*child, name))
            return deeper;
    }

    return nullptr;
}

/** The text button of a window with that caption. */
inline juce::TextButton* findButton (juce::Component& root, const juce::String& text)
{
    for (auto* child : root.getChildren())
    {
        if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button->getButtonText() == text)
            return button;

        if (auto* deeper = findButton (*child, text))
            return deeper;
    }

    return nullptr;
}
} // namespace uitest
