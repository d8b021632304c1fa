// kvxwin wait <name> <timeout ms>   exits 0 once a window titled <name> exists (1 on timeout)
// kvxwin close <name>               sends WM_DELETE_WINDOW to every window titled <name>
//                                   that accepts it (exit 0 when at least one did)
// kvxwin count <name>               prints how many windows are titled <name>
//
// Under Xvfb there is no window manager; this does what one would do when the user
// clicks a window's close button.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace
{
std::string windowName (Display* display, Window w)
{
    Atom utf8 = XInternAtom (display, "UTF8_STRING", False);
    Atom netName = XInternAtom (display, "_NET_WM_NAME", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;

    if (XGetWindowProperty (display, w, netName, 0, 1024, False, utf8, &type, &format, &count, &remaining, &data) == Success && data != nullptr)
    {
        std::string name (reinterpret_cast<char*> (data), count);
        XFree (data);
        return name;
    }

    char* name = nullptr;
    if (XFetchName (display, w, &name) && name != nullptr)
    {
        std::string result (name);
        XFree (name);
        return result;
    }
    return {};
}

void collect (Display* display, Window w, const std::string& name, std::vector<Window>& found)
{
    if (windowName (display, w) == name)
        found.push_back (w);

    Window root = 0, parent = 0, *children = nullptr;
    unsigned int numChildren = 0;
    if (XQueryTree (display, w, &root, &parent, &children, &numChildren))
    {
        for (unsigned int i = 0; i < numChildren; ++i)
            collect (display, children[i], name, found);
        if (children != nullptr)
            XFree (children);
    }
}

std::vector<Window> findWindows (Display* display, const std::string& name)
{
    std::vector<Window> found;
    collect (display, DefaultRootWindow (display), name, found);
    return found;
}

bool acceptsDelete (Display* display, Window w, Atom deleteAtom)
{
    Atom* protocols = nullptr;
    int count = 0;
    bool accepts = false;
    if (XGetWMProtocols (display, w, &protocols, &count))
    {
        for (int i = 0; i < count; ++i)
            accepts = accepts || protocols[i] == deleteAtom;
        XFree (protocols);
    }
    return accepts;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf (stderr, "usage: kvxwin wait <name> <timeout ms> | close <name> | count <name>\n");
        return 2;
    }

    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
    {
        std::fprintf (stderr, "kvxwin: no display\n");
        return 2;
    }

    const std::string command = argv[1];
    const std::string name = argv[2];
    int status = 1;

    if (command == "wait")
    {
        const int timeoutMs = argc > 3 ? std::atoi (argv[3]) : 10000;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
        while (std::chrono::steady_clock::now() < deadline)
        {
            if (! findWindows (display, name).empty())
            {
                status = 0;
                break;
            }
            std::this_thread::sleep_for (std::chrono::milliseconds (50));
        }
    }
    else if (command == "close")
    {
        const Atom protocols = XInternAtom (display, "WM_PROTOCOLS", False);
        const Atom deleteAtom = XInternAtom (display, "WM_DELETE_WINDOW", False);

        for (auto w : findWindows (display, name))
        {
            if (! acceptsDelete (display, w, deleteAtom))
                continue;

            XEvent event;
            std::memset (&event, 0, sizeof (event));
            event.xclient.type = ClientMessage;
            event.xclient.window = w;
            event.xclient.message_type = protocols;
            event.xclient.format = 32;
            event.xclient.data.l[0] = (long) deleteAtom;
            event.xclient.data.l[1] = CurrentTime;
            XSendEvent (display, w, False, NoEventMask, &event);
            status = 0;
        }
        XFlush (display);
    }
    else if (command == "count")
    {
        std::printf ("%zu\n", findWindows (display, name).size());
        status = 0;
    }

    XCloseDisplay (display);
    return status;
}
